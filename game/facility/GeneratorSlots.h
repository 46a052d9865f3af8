#pragma once

#include <vector>

#include "engine/Component.h"

class InteractiveGeneratorItem;

// The slots of the running scene's generator, for what only reads them (the checklist). The
// generator publishes itself here when it becomes GeneratorInteraction::Instance, so the
// checklist it recalculates reads its slots without depending on it.
class GeneratorSlots {
public:
    // Every slot below the generator, inactive ones included, in hierarchy order.
    virtual const std::vector<engine::Ref<InteractiveGeneratorItem>>& Slots() const = 0;

    // The generator published last while its component is alive, or nullptr.
    static const GeneratorSlots* OfScene();
    // Makes `slots`, implemented by the component `owner`, the scene's generator.
    static void Publish(const engine::Component& owner, const GeneratorSlots& slots);

protected:
    ~GeneratorSlots() = default;
};
