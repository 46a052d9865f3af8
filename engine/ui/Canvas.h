#pragma once

#include "engine/Component.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

// The root of a tree of widgets drawn over the 3D view. It covers the screen and scales its
// reference resolution to the screen's size; canvases draw (and take pointers) in sortOrder,
// higher on top.
class Canvas : public Component {
    FACILITY_COMPONENT(Canvas, Component)

public:
    int sortOrder = 0;
    // A canvas inside another draws in its parent's order unless it overrides it.
    bool overrideSorting = false;
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;   // 0 matches the width, 1 the height
    float constantScaleFactor = 1.0f;  // for ConstantPixelSize

    // Screen pixels per canvas unit at the current screen size (a nested canvas uses its
    // root's).
    float scaleFactor() const;
    // The order this canvas draws in: its own when it is a root or overrides, else its parent's.
    int SortingOrder() const;
    // No canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;

private:
    Canvas* ParentCanvas() const;
    void Awake() override;
};

}  // namespace engine
