#pragma once

#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// A widget the player operates (button, slider, toggle). A press selects it.
class Selectable : public Component, public IPointerDownHandler {
    FACILITY_COMPONENT(Selectable, Component)

public:
    bool interactable = true;

    // Interactable, enabled on an active object, and not locked by a canvas group above.
    bool IsInteractable() const;
    void Select();

    void OnPointerDown(const PointerEventData& eventData) override;
};

}  // namespace engine
