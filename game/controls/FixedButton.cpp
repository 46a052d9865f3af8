/*
 * Pointer events set and clear one flag that other code can poll; the event data is ignored, so no
 * pointer is told apart.
 */
#include "game/controls/FixedButton.h"

#include "engine/Register.h"

void FixedButton::Reflect(engine::Reflector<FixedButton>& r) {
    r.Field("Pressed", &FixedButton::Pressed);
}

void FixedButton::OnPointerDown(const engine::PointerEventData&) {
    Pressed = true;
}

void FixedButton::OnPointerUp(const engine::PointerEventData&) {
    Pressed = false;
}

FACILITY_REGISTER(FixedButton)
