#pragma once

#include <glm/vec2.hpp>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/JoystickMath.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

// The on-screen stick: a finger pressed on its base pulls the handle, and the offset from the
// base's centre, in base radii, is the two-axis input (each axis -1 to 1). Letting go
// recentres it. Each axis can snap to -1, 0 or +1.
class Joystick : public Component,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler {
    FACILITY_COMPONENT(Joystick, Component)

public:
    float handleRange = 1.0f;  // how far the handle travels, in base radii
    float deadZone = 0.0f;     // inputs shorter than this (in radii) count as none
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    Ref<RectTransform> background;  // the base; this object's own rectangle when not set
    Ref<RectTransform> handle;

    // The raw input, before snapping.
    glm::vec2 input() const { return rawInput; }
    // Each axis as the game reads it: raw, or snapped when that axis snaps.
    float Horizontal() const;
    float Vertical() const;
    glm::vec2 Direction() const { return {Horizontal(), Vertical()}; }

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    bool UsesDragThreshold() const override { return false; }
    void OnPointerUp(const PointerEventData& eventData) override;

private:
    // A stick hidden or switched off while held would otherwise keep walking the player.
    void OnDisable() override;
    void Recentre();
    RectTransform* BaseRect() const;

    glm::vec2 rawInput{0.0f};
};

}  // namespace engine
