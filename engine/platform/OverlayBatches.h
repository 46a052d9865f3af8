#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/platform/DrawList.h"

namespace engine {

struct Bitmap;
class SpriteCoverage;
class UiAtlas;

struct OverlayVertex {
    float x, y, u, v;
    float r, g, b, a;
};

// One draw of the 2D layer: triangles from one picture under one clip.
struct OverlayBatch {
    std::shared_ptr<const Bitmap> texture;  // none: plain colour, drawn without a picture
    std::optional<ScreenRect> clip;
    std::vector<OverlayVertex> vertices;  // two triangles a quad
    std::vector<ScreenRect> covers;       // the bounds of each item drawn, for the grouping
};

// The overlay's quads and glyphs in as few draws as their pictures and clips allow. Plain
// quads share draws of no picture (a lookup per pixel costs a software rasteriser more than
// the draw it saves); with an atlas whose page holds the default font, its text and the
// sprites the page holds are drawn from the page. An item joins the latest earlier draw of its
// picture and clip when it shares no pixel with anything drawn after that one; whatever
// overlaps keeps its order, so the frame is the same as drawn item by item. Invisible items
// (alpha 0, no text) are left out; with a coverage, so are the parts of a picture's quad that
// would draw nothing and the parts of a plain quad that a later opaque quad hides.
std::vector<OverlayBatch> BatchOverlay(const OverlayDraw& overlay, const UiAtlas* atlas = nullptr,
                                       SpriteCoverage* coverage = nullptr);

}  // namespace engine
