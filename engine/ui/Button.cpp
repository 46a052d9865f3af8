#include "engine/ui/Button.h"

#include "engine/Register.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Button::Reflect(Reflector<Button>& r) {
    r.Field("onClick", &Button::onClick).Requires<RectTransform>();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

FACILITY_REGISTER(Button)

}  // namespace engine
