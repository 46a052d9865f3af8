#pragma once

#include <glm/vec2.hpp>

#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"

// The look area: how far the finger pressed on it has dragged since the previous frame. It
// tracks one pointer, the last one pressed on it; a press with no valid touch index is
// followed through the mouse. The frame in which the tracked finger lifts still reports the
// drag it made before lifting, so a drag turns the view by its length however fast it was.
class FixedTouchField : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
    FACILITY_COMPONENT(FixedTouchField, engine::Component)

public:
    glm::vec2 TouchDist{0.0f};   // drag in screen pixels since the previous frame
    glm::vec2 PointerOld{0.0f};  // the tracked pointer's position at the previous frame
    bool Pressed = false;

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;

    // Measures before the joystick controller copies the drag, so the look follows the finger
    // in the same frame and stops in the frame after it is lifted.
    static constexpr int kExecutionOrder = -1001;

protected:
    int PointerId = 0;  // id of the press that started the drag

private:
    void Update() override;

    glm::vec2 releaseDist{0.0f};  // the drag of the frame in which the tracked pointer lifted
};
