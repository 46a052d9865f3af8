/*
 * Decides whether a widget may be operated and makes it the event system's selected object on a
 * press.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void Selectable::Reflect(Reflector<Selectable>& r) {
    r.Field("interactable", &Selectable::interactable).Method("Select", &Selectable::Select);
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableFor(gameObject());
}

// Selects without testing IsInteractable; the press handler makes that test before it calls.
void Selectable::Select() {
    EventSystem::current().SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) Select();
}

FACILITY_REGISTER(Selectable)

}  // namespace engine
