/*
 * Keeps an on/off state and enables the tick graphic to match. Clicks go through SetIsOn, which
 * notifies listeners after the tick has changed.
 */
#include "engine/ui/Toggle.h"

#include "engine/Register.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Toggle::Reflect(Reflector<Toggle>& r) {
    r.Field("isOn", &Toggle::on)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn)
        .Requires<RectTransform>();
}

void Toggle::OnEnable() {
    ShowTick();
}

void Toggle::ShowTick() {
    if (graphic) graphic->SetEnabled(on);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    on = value;
    ShowTick();
}

void Toggle::SetIsOn(bool value) {
    // Setting the present state again raises no event, so a listener that sets the same value back
    // does not loop.
    if (on == value) return;
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!on);
}

FACILITY_REGISTER(Toggle)

}  // namespace engine
