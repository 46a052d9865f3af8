#pragma once

#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace engine {

template <typename T>
class Reflector;

// An axis-aligned rectangle in screen or canvas units, y up.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Edges included, so a touch on the border of a button still counts.
    bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    bool operator==(const UiRect&) const = default;
};

// Space kept free inside a layout's rectangle.
struct UiPadding {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;

    static void Reflect(Reflector<UiPadding>& reflector);
    bool operator==(const UiPadding&) const = default;
};

// Where a widget's rectangle lies in its parent's: the anchors (fractions of the parent) fix a
// reference area, the size is that area's size plus `sizeDelta`, and the pivot (a fraction of
// the widget) sits `anchoredPosition` away from the matching point of the reference area.
struct RectPlacement {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
};

// The rectangle `placement` gives inside `parent`, in the parent's units.
UiRect PlaceRect(const UiRect& parent, const RectPlacement& placement);

// The placement that puts a widget exactly on `rect` with its anchors at the parent's top-left
// corner, as layouts set their children (the pivot is kept).
RectPlacement TopLeftPlacement(const UiRect& parent, const UiRect& rect, glm::vec2 pivot);

// How a canvas maps its reference resolution to the screen.
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Screen pixels per canvas unit. With ScaleWithScreenSize the reference resolution is
// stretched to the screen, matching its width (0), its height (1) or a blend in between, the
// blend taken on a logarithmic scale so a phone turned sideways scales sensibly.
float CanvasScaleFactor(CanvasScaleMode mode, glm::vec2 screenSize, glm::vec2 referenceResolution,
                        float matchWidthOrHeight, float constantScaleFactor);

// Rows stacked top down in `parent` in the given order, `spacing` apart, inside `padding`. Each
// keeps its height; with `controlWidth` it takes the full inner width, otherwise its own,
// aligned left. A row of no height takes no spacing either (a collapsed row leaves no gap).
std::vector<UiRect> StackVertically(const UiRect& parent, const UiPadding& padding, float spacing,
                                    std::span<const glm::vec2> childSizes, bool controlWidth);

// A widget that can take pointer hits, with its place in drawing: canvases by sort order, and
// within the same sort order, widgets in the order they are drawn (scene tree order).
struct HitCandidate {
    UiRect rect;  // screen pixels
    int sortOrder = 0;
    int drawIndex = 0;
};

// The index of the top-most candidate under `point`, or -1: the highest sort order wins, then
// the one drawn last.
int FindTopmost(std::span<const HitCandidate> candidates, glm::vec2 point);

}  // namespace engine
