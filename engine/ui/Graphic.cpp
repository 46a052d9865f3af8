#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Reflect(Reflector<Graphic>& r) {
    r.Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Requires<RectTransform>();
}

RectTransform& Graphic::rectTransform() const {
    RectTransform* rect = GetComponent<RectTransform>();
    // Requires<RectTransform> adds one to content objects; code that adds a widget by hand gets
    // one too rather than a crash.
    return rect ? *rect : gameObject().AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return rectTransform().canvas();
}

glm::vec4 Graphic::EffectiveColor() const {
    glm::vec4 result = color;
    result.a *= CanvasGroup::AlphaFor(gameObject());
    return result;
}

FACILITY_REGISTER(Graphic)

}  // namespace engine
