/*
 * Computes rectangles from plain values, with y growing upwards and no widget state involved. It
 * covers anchored placement and its inverse for a top-left anchor, the canvas scale, a vertical
 * stack of rows, and the choice of the front-most hit.
 */
#include "engine/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiRect PlaceRect(const UiRect& parent, const RectPlacement& p) {
    const glm::vec2 parentSize = parent.size();
    const glm::vec2 anchorLow = parent.min + parentSize * p.anchorMin;
    const glm::vec2 anchorHigh = parent.min + parentSize * p.anchorMax;
    // sizeDelta is added to the span between the anchors. In a parent 200 wide, anchors 0 and 1
    // with -20 give 180; both anchors at 0.5 with 100 give 100.
    const glm::vec2 size = (anchorHigh - anchorLow) + p.sizeDelta;
    const glm::vec2 pivotPoint =
        anchorLow + (anchorHigh - anchorLow) * p.pivot + p.anchoredPosition;
    const glm::vec2 min = pivotPoint - size * p.pivot;
    return {min, min + size};
}

RectPlacement TopLeftPlacement(const UiRect& parent, const UiRect& rect, glm::vec2 pivot) {
    RectPlacement p;
    p.anchorMin = p.anchorMax = {0.0f, 1.0f};
    p.pivot = pivot;
    p.sizeDelta = rect.size();
    const glm::vec2 corner{parent.min.x, parent.max.y};
    // Undoes PlaceRect for coinciding anchors. In a parent 100 high at the origin, a rectangle
    // whose lower-left corner is (10, 60), with pivot 0, gets the position (10, -40).
    p.anchoredPosition = rect.min + rect.size() * pivot - corner;
    return p;
}

float CanvasScaleFactor(CanvasScaleMode mode, glm::vec2 screenSize, glm::vec2 referenceResolution,
                        float matchWidthOrHeight, float constantScaleFactor) {
    if (mode == CanvasScaleMode::ConstantPixelSize) {
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    }
    // A zero or negative size in the content (or a minimised window) must not give 0 or NaN.
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0 && screenSize.x > 0 &&
          screenSize.y > 0)) {
        return 1.0f;
    }
    // Blending the logarithms makes opposite ratios cancel: width ratio 2 and height ratio 0.5 at
    // match 0.5 give 1, where a plain average would give 1.25.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

std::vector<UiRect> StackVertically(const UiRect& parent, const UiPadding& padding, float spacing,
                                    std::span<const glm::vec2> childSizes, bool controlWidth) {
    std::vector<UiRect> rects;
    rects.reserve(childSizes.size());
    const float left = parent.min.x + padding.left;
    const float innerWidth = std::max(0.0f, parent.size().x - padding.left - padding.right);
    float top = parent.max.y - padding.top;
    bool rowAbove = false;
    for (const glm::vec2 size : childSizes) {
        // A collapsed row (no height) takes no room, so it brings no gap either.
        const bool empty = size.y <= 0;
        if (rowAbove && !empty) top -= spacing;
        const float width = controlWidth ? innerWidth : size.x;
        // One rectangle is returned per child, collapsed ones included, so indices match
        // childSizes. From top 100 with spacing 5, heights 20, 0 and 30 give 80 to 100, 80 to 80
        // and 45 to 75.
        rects.push_back({{left, top - size.y}, {left + width, top}});
        top -= size.y;
        rowAbove = rowAbove || !empty;
    }
    return rects;
}

int FindTopmost(std::span<const HitCandidate> candidates, glm::vec2 point) {
    int best = -1;
    for (int i = 0; i < int(candidates.size()); ++i) {
        const HitCandidate& c = candidates[i];
        if (!c.rect.Contains(point)) continue;
        if (best >= 0) {
            const HitCandidate& b = candidates[best];
            if (c.sortOrder < b.sortOrder) continue;
            // Only a strictly lower drawIndex loses, so on a full tie the later candidate wins.
            // With no hit the result is -1.
            if (c.sortOrder == b.sortOrder && c.drawIndex < b.drawIndex) continue;
        }
        best = i;
    }
    return best;
}

}  // namespace engine
