/*
 * Shades the button's image from press to release and raises onClick on a click. Press, release
 * and disabling all meet in the shaded flag, which tells whether unpressedColor holds a colour to
 * put back.
 */
#include "engine/ui/Button.h"

#include "engine/Register.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Button::Reflect(Reflector<Button>& r) {
    r.Field("onClick", &Button::onClick)
        .Field("pressedShade", &Button::pressedShade)
        .Requires<RectTransform>();
}

void Button::OnPointerDown(const PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    // A second press while shaded would store the darkened colour as the unpressed one.
    if (shaded || !IsInteractable()) return;
    Image* image = GetComponent<Image>();
    if (!image) return;
    unpressedColor = image->color;
    // With a shade of 0.6 a red of 0.5 becomes 0.3.
    image->color = glm::vec4(glm::vec3(unpressedColor) * pressedShade, unpressedColor.a);
    shaded = true;
}

void Button::OnPointerUp(const PointerEventData&) {
    Unshade();
}

// A button hidden while held (the Use button, once nothing is in view) comes back unshaded.
void Button::OnDisable() {
    Unshade();
}

void Button::Unshade() {
    if (!shaded) return;
    shaded = false;
    if (Image* image = GetComponent<Image>()) image->color = unpressedColor;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

FACILITY_REGISTER(Button)

}  // namespace engine
