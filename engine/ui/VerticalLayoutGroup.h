#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class RectTransform;

// Stacks the active children of its object top down in sibling order (the first child on top),
// `spacing` apart inside `padding`. Moving a child to the first place puts it at the top.
// Laid out before drawing whenever its rectangle, its fields or a child (active, size, pivot)
// changed since the last layout, and on Rebuild.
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
    // One child as the layout left it.
    struct Row {
        RectTransform* rect = nullptr;
        UiRect placed;
        glm::vec2 pivot{0.0f};
        bool operator==(const Row&) const = default;
    };
    // What a layout stands on: the group's rectangle and fields, and its active children.
    struct Inputs {
        UiRect area;
        UiPadding padding;
        float spacing = 0.0f;
        bool childControlWidth = true;
        std::vector<Row> rows;
        bool operator==(const Inputs&) const = default;
    };

    void OnEnable() override;
    void LateUpdate() override;
    // The inputs as they stand now; false without a RectTransform.
    bool Read(Inputs& out) const;

    Inputs laid;  // as the last layout left them
    Inputs now;   // scratch, kept to spare an allocation a frame
    bool hasLaid = false;
};

}  // namespace engine
