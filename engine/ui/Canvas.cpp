/*
 * Works out a canvas's scale and drawing order from the canvases above it. Nothing is cached: each
 * question walks up the parents again, so reparenting or a new screen size shows in the next
 * answer. Scale comes from the outermost canvas, while order stops at the first canvas that
 * overrides it.
 */
#include "engine/ui/Canvas.h"

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

FACILITY_ENUM_NAMES(engine::CanvasScaleMode,
                    {"ConstantPixelSize", engine::CanvasScaleMode::ConstantPixelSize},
                    {"ScaleWithScreenSize", engine::CanvasScaleMode::ScaleWithScreenSize})

namespace engine {

void Canvas::Reflect(Reflector<Canvas>& r) {
    r.Field("sortOrder", &Canvas::sortOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("uiScaleMode", &Canvas::uiScaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("constantScaleFactor", &Canvas::constantScaleFactor)
        .Requires<RectTransform>();
}

void Canvas::Awake() {
    // Pointers reach widgets only through the event system; every canvas makes sure it runs.
    Runtime::Current().GetService<EventSystem>();
}

Canvas* Canvas::ParentCanvas() const {
    // Starts at the parent, so a canvas does not find itself.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* each = t->gameObject().GetComponent<Canvas>()) return each;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    return ParentCanvas() == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    while (Canvas* parent = root->ParentCanvas()) root = parent;
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // The scale fields of a nested canvas have no effect here, since all of them are read from the
    // root.
    return CanvasScaleFactor(root->uiScaleMode, Screen::size(), root->referenceResolution,
                             root->matchWidthOrHeight, root->constantScaleFactor);
}

int Canvas::SortingOrder() const {
    if (overrideSorting) return sortOrder;
    const Canvas* parent = ParentCanvas();
    // Inside a root of order 5, a nested canvas with sortOrder 9 draws at 5, or at 9 once it
    // overrides.
    return parent ? parent->SortingOrder() : sortOrder;
}

FACILITY_REGISTER(Canvas)

}  // namespace engine
