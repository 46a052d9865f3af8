#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/platform/DrawList.h"

namespace engine {

struct Bitmap;
class UiAtlas;

struct OverlayVertex {
    float x, y, u, v;
    float r, g, b, a;
};

// One draw of the 2D layer: triangles from one picture under one clip.
struct OverlayBatch {
    std::shared_ptr<const Bitmap> texture;  // none: the 1 x 1 white picture
    std::optional<ScreenRect> clip;
    std::vector<OverlayVertex> vertices;  // two triangles a quad
    std::vector<ScreenRect> covers;       // the bounds of each item drawn, for the grouping
};

// The overlay's quads and glyphs in as few draws as their pictures and clips allow. Plain
// quads are drawn from the default font's solid texel, so they share text's picture; with an
// atlas whose page holds that font, text, plain quads and the sprites it holds are drawn from
// the page. An item
// joins the latest earlier draw of its picture and clip when it shares no pixel with anything
// drawn after that one; whatever overlaps keeps its order, so the frame is the same as drawn
// item by item. Invisible items (alpha 0, no text) are left out.
std::vector<OverlayBatch> BatchOverlay(const OverlayDraw& overlay, const UiAtlas* atlas = nullptr);

}  // namespace engine
