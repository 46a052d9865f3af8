#pragma once

#include "engine/Component.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class Canvas;

// A widget's rectangle, placed in its parent's (see RectPlacement) and scaled about its pivot by
// the object's local scale. Widgets sit beside it on the same object; the root of a tree of
// widgets carries a Canvas, whose rectangle is the whole screen in canvas units.
class RectTransform : public Component {
    FACILITY_COMPONENT(RectTransform, Component)

public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    RectPlacement placement() const;
    void SetPlacement(const RectPlacement& value);

    // The rectangle in the parent's units (for a canvas: the screen in canvas units).
    UiRect LocalRect() const;
    // The rectangle on the screen, in pixels, origin bottom-left.
    UiRect ScreenRect() const;
    // Converts a screen point into this widget's own units (the units of LocalRect).
    glm::vec2 ScreenToLocal(glm::vec2 screenPoint) const;

    // The nearest canvas at or above this object; nullptr when the widget is on none or a
    // canvas above it is switched off.
    Canvas* canvas() const;
    // The RectTransform of the parent object, if it has one.
    RectTransform* parentRect() const;

private:
    void Awake() override;

    // The rectangle in own units and how those units map onto the screen.
    struct Frame {
        UiRect rect;
        glm::vec2 scale{1.0f};
        glm::vec2 offset{0.0f};
    };
    Frame ComputeFrame() const;
};

}  // namespace engine
