/*
 * Turns the scene's graphics into a flat list of quads and texts for one frame. Collect first
 * gathers the usable graphics with their canvas and sort order, then sorts them, and last converts
 * each into a draw, so the order of the list is the painting order. Nothing is kept between calls
 * except the reference to the sprite bitmaps.
 */
#include "engine/platform/UiCollector.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/platform/SpriteBitmaps.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Screen rectangles are bottom-left based; drawing's are top-left.
ScreenRect ToDrawing(const UiRect& rect, float screenHeight) {
    // The rectangle's upper edge becomes its y: on a screen 720 high, a rectangle from y 100 to
    // 150 lands at 720 - 150 = 570, still 50 high.
    return {rect.min.x, screenHeight - rect.max.y, rect.size().x, rect.size().y};
}

// The largest rectangle of the sprite's shape centred in `rect`.
ScreenRect FitAspect(const ScreenRect& rect, float spriteAspect) {
    // Keeps both divisions below away from zero; such a rectangle is returned unfitted.
    if (spriteAspect <= 0 || rect.height <= 0) return rect;
    const float aspect = rect.width / rect.height;
    ScreenRect fitted = rect;
    // A 200x100 rectangle (aspect 2) with a square sprite becomes 100 wide and moves right by 50;
    // a 100x200 one becomes 100 high and moves down by 50.
    if (aspect > spriteAspect) {
        fitted.width = rect.height * spriteAspect;
        fitted.x += (rect.width - fitted.width) / 2;
    } else {
        fitted.height = rect.width / spriteAspect;
        fitted.y += (rect.height - fitted.height) / 2;
    }
    return fitted;
}

}  // namespace

OverlayDraw UiCollector::Collect(glm::ivec2 drawableSize) {
    OverlayDraw overlay;
    struct Entry {
        Graphic* graphic;
        Canvas* canvas;
        int order;
    };
    std::vector<Entry> entries;
    for (Graphic* graphic : FindObjectsOfType<Graphic>()) {
        if (!graphic->isActiveAndEnabled()) continue;
        Canvas* canvas = graphic->canvas();
        if (!canvas) continue;
        entries.push_back({graphic, canvas, canvas->SortingOrder()});
    }
    // Must be stable: graphics of equal order keep the sequence they were found in, which decides
    // which of them covers the other.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });

    const float height = static_cast<float>(drawableSize.y);
    for (const Entry& entry : entries) {
        const glm::vec4 color = entry.graphic->EffectiveColor();
        if (color.a <= 0) continue;
        const ScreenRect rect = ToDrawing(entry.graphic->rectTransform().ScreenRect(), height);
        if (auto* image = dynamic_cast<Image*>(entry.graphic)) {
            QuadDraw quad;
            quad.rect = rect;
            quad.color = color;
            quad.texture = bitmaps.For(image->sprite);
            // With no texture there is no shape to keep, and the quad is still added with its
            // colour and full rectangle.
            if (quad.texture && image->preserveAspect)
                quad.rect = FitAspect(rect, static_cast<float>(quad.texture->width) /
                                                static_cast<float>(quad.texture->height));
            overlay.Add(std::move(quad));
        } else if (auto* text = dynamic_cast<Text*>(entry.graphic)) {
            if (text->text.empty()) continue;
            TextDraw draw;
            draw.text = text->text;
            // Font size 20 on a canvas scaled by 1.5 is drawn at 30.
            draw.fontSize = static_cast<float>(text->fontSize) * entry.canvas->scaleFactor();
            draw.color = color;
            draw.rect = rect;
            draw.alignment = text->alignment;
            overlay.Add(std::move(draw));
        }
    }
    return overlay;
}

}  // namespace engine
