#include "game/controls/FixedTouchField.h"

#include "engine/Input.h"
#include "engine/Register.h"

void FixedTouchField::Reflect(engine::Reflector<FixedTouchField>& r) {
    r.Field("TouchDist", &FixedTouchField::TouchDist)
        .Field("PointerOld", &FixedTouchField::PointerOld)
        .Field("Pressed", &FixedTouchField::Pressed)
        .ExecutionOrder(kExecutionOrder);
}

void FixedTouchField::OnPointerDown(const engine::PointerEventData& eventData) {
    Pressed = true;
    PointerId = eventData.pointerId;
    PointerOld = eventData.position;
}

void FixedTouchField::OnPointerUp(const engine::PointerEventData& eventData) {
    if (Pressed && eventData.pointerId == PointerId) releaseDist = eventData.position - PointerOld;
    Pressed = false;
}

void FixedTouchField::Update() {
    if (!Pressed) {
        TouchDist = releaseDist;
        releaseDist = {0.0f, 0.0f};
        return;
    }
    // The pointer id is used as an index into this frame's touches; the mouse (id -1) and an
    // id past the list's end are followed through the mouse position.
    const bool isTouch = PointerId >= 0 && PointerId < engine::Input::touchCount();
    const glm::vec2 position =
        isTouch ? engine::Input::GetTouch(PointerId).position : engine::Input::mousePosition();
    TouchDist = position - PointerOld;
    PointerOld = position;
}

FACILITY_REGISTER(FixedTouchField)
