#pragma once

#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"

// A screen button read as a held flag: true while a pointer is down on it.
class FixedButton : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
    FACILITY_COMPONENT(FixedButton, engine::Component)

public:
    bool Pressed = false;

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
};
