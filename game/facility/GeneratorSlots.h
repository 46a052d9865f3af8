#pragma once

#include <vector>

#include "engine/Object.h"

class InteractiveGeneratorItem;

// The slots of the running scene's generator, for what only reads them (the checklist), so the
// checklist the generator recalculates reads its slots without depending on it.
class GeneratorSlots {
public:
    // Every slot below the generator, inactive ones included, in hierarchy order.
    virtual const std::vector<engine::Ref<InteractiveGeneratorItem>>& Slots() const = 0;

    // GeneratorInteraction::Instance while it lives, or nullptr (defined beside it).
    static const GeneratorSlots* OfScene();

protected:
    ~GeneratorSlots() = default;
};
