#pragma once

#include "engine/Component.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

// Stacks the active children of its object top down in sibling order (the first child on top),
// `spacing` apart inside `padding`. Moving a child to the first place puts it at the top.
// Laid out every frame before drawing, and on Rebuild.
class VerticalLayoutGroup : public Component {
    FACILITY_COMPONENT(VerticalLayoutGroup, Component)

public:
    UiPadding padding;
    float spacing = 0.0f;
    // Children take the full inner width; otherwise they keep their own, aligned left.
    bool childControlWidth = true;

    // Lays the children out now.
    void Rebuild();

private:
    void OnEnable() override;
    void LateUpdate() override;
};

}  // namespace engine
