/*
 * Works out where a widget lies by walking up its parents to a root canvas or to the screen
 * itself. ComputeFrame is the core: it yields a rectangle plus the scale and offset that map its
 * units to pixels, and LocalRect, ScreenRect and ScreenToLocal are views of that result. Nothing
 * is cached, so a changed anchor, scale or parent counts from the next call.
 */
#include "engine/ui/RectTransform.h"

#include <glm/common.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Reflect(Reflector<RectTransform>& r) {
    r.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

RectPlacement RectTransform::placement() const {
    return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta};
}

void RectTransform::SetPlacement(const RectPlacement& value) {
    anchorMin = value.anchorMin;
    anchorMax = value.anchorMax;
    pivot = value.pivot;
    anchoredPosition = value.anchoredPosition;
    sizeDelta = value.sizeDelta;
}

// Looks at the immediate parent only. A parent without a RectTransform gives nullptr, and
// ComputeFrame then places the widget in the screen as if it had no parent.
RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    // A switched-off canvas hides everything below it, nested canvases included.
    Canvas* nearest = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (Canvas* each : t->gameObject().GetComponents<Canvas>()) {
            if (!each->enabled()) return nullptr;
            // The walk goes on after the nearest canvas is found, because one further up may be
            // switched off.
            if (!nearest) nearest = each;
        }
    }
    return nearest;
}

void RectTransform::Awake() {
    // Content that lists two RectTransforms gets both; nothing reads the second.
    if (gameObject().GetComponents<RectTransform>().size() > 1)
        Log::Warning(gameObject().Path() +
                     ": more than one RectTransform; only the first places the widget");
}

RectTransform::Frame RectTransform::ComputeFrame() const {
    const Canvas* own = gameObject().GetComponent<Canvas>();
    const RectTransform* parent = parentRect();
    if (own && own->isRootCanvas()) {
        const float scale = own->scaleFactor();
        // A root canvas ignores its own anchors and local scale: a screen 1920 pixels wide at
        // scale 2 gives a rectangle 960 units wide.
        return {{{0.0f, 0.0f}, Screen::size() / scale}, glm::vec2(scale), {0.0f, 0.0f}};
    }
    // Outside any canvas the parent area is the screen itself, in pixels.
    const Frame parentFrame =
        parent ? parent->ComputeFrame() : Frame{{{0.0f, 0.0f}, Screen::size()}, {1, 1}, {0, 0}};
    const UiRect rect = PlaceRect(parentFrame.rect, placement());
    const glm::vec3 scale3 = transform().localScale();
    const glm::vec2 scale{scale3.x, scale3.y};
    // The offset keeps the pivot still while scaling. With parent scale 2, parent offset 0, pivot
    // at 100 and local scale 0.5, the scale is 1 and the offset 100, so the pivot stays at pixel
    // 200.
    const glm::vec2 pivotPoint = rect.min + rect.size() * pivot;
    // Own units map to the parent's as p -> pivotPoint + (p - pivotPoint) * scale.
    return {rect, parentFrame.scale * scale,
            parentFrame.offset + parentFrame.scale * (pivotPoint * (1.0f - scale))};
}

UiRect RectTransform::LocalRect() const {
    return ComputeFrame().rect;
}

UiRect RectTransform::ScreenRect() const {
    const Frame frame = ComputeFrame();
    const glm::vec2 a = frame.rect.min * frame.scale + frame.offset;
    const glm::vec2 b = frame.rect.max * frame.scale + frame.offset;
    // A negative scale swaps the corners, so they are sorted again.
    return {glm::min(a, b), glm::max(a, b)};
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screenPoint) const {
    const Frame frame = ComputeFrame();
    // An axis scaled to zero has no inverse; dividing by 1 there keeps the result finite.
    const glm::vec2 safeScale{frame.scale.x != 0 ? frame.scale.x : 1.0f,
                              frame.scale.y != 0 ? frame.scale.y : 1.0f};
    return (screenPoint - frame.offset) / safeScale;
}

FACILITY_REGISTER(RectTransform)

}  // namespace engine
