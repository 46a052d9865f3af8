#pragma once

#include "engine/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A button: a click (press and release on it) while interactable raises onClick, first the
// handlers set in the content, then those added by code.
class Button : public Selectable, public IPointerClickHandler {
    FACILITY_COMPONENT(Button, Selectable)

public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData& eventData) override;
};

}  // namespace engine
