#pragma once

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;

// A tick box: a click flips it; its tick graphic is shown while it is on.
class Toggle : public Selectable, public IPointerClickHandler {
    FACILITY_COMPONENT(Toggle, Selectable)

public:
    Ref<Graphic> graphic;  // the tick
    Event<bool> onValueChanged;

    bool isOn() const { return on; }
    // Changes the state and, if it changed, raises onValueChanged.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void OnPointerClick(const PointerEventData& eventData) override;

private:
    void OnEnable() override;
    void ShowTick();

    bool on = true;
};

}  // namespace engine
