/*
 * Turns presses and drags into a stored two-axis input and moves the handle to match. A press is
 * handled as a drag, so both go through JoystickInput, while release and disabling share Recentre.
 * Snapping happens only when an axis is read, so the stored input and the handle stay unsnapped.
 */
#include "engine/ui/Joystick.h"

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/RectTransform.h"

FACILITY_ENUM_NAMES(engine::AxisOptions, {"Both", engine::AxisOptions::Both},
                    {"Horizontal", engine::AxisOptions::Horizontal},
                    {"Vertical", engine::AxisOptions::Vertical})

namespace engine {

void Joystick::Reflect(Reflector<Joystick>& r) {
    r.Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("axisOptions", &Joystick::axisOptions)
        .Field("snapX", &Joystick::snapX)
        .Field("snapY", &Joystick::snapY)
        .Field("background", &Joystick::background)
        .Field("handle", &Joystick::handle)
        .Requires<RectTransform>();
}

float Joystick::Horizontal() const {
    return snapX ? SnapAxis(rawInput.x, rawInput, axisOptions, true) : rawInput.x;
}

float Joystick::Vertical() const {
    return snapY ? SnapAxis(rawInput.y, rawInput, axisOptions, false) : rawInput.y;
}

RectTransform* Joystick::BaseRect() const {
    return background ? background.get() : GetComponent<RectTransform>();
}

void Joystick::OnPointerDown(const PointerEventData& eventData) {
    OnDrag(eventData);
}

void Joystick::OnDrag(const PointerEventData& eventData) {
    const RectTransform* base = BaseRect();
    if (!base) return;
    const UiRect screenRect = base->ScreenRect();
    // Position and rectangle are both in screen pixels here: 30 pixels right of the centre of a
    // base 120 wide gives x = 0.5.
    rawInput = JoystickInput(eventData.position - screenRect.center(), screenRect.size() * 0.5f,
                             axisOptions, deadZone);
    // The handle is placed in layout units, hence LocalRect: input 0.5 on a base 200 units wide
    // with handleRange 1 moves it 50.
    if (handle) handle->anchoredPosition = rawInput * base->LocalRect().size() * 0.5f * handleRange;
}

void Joystick::OnPointerUp(const PointerEventData&) {
    Recentre();
}

void Joystick::OnDisable() {
    Recentre();
}

void Joystick::Recentre() {
    rawInput = {0.0f, 0.0f};
    if (handle) handle->anchoredPosition = {0.0f, 0.0f};
}

FACILITY_REGISTER(Joystick)

}  // namespace engine
