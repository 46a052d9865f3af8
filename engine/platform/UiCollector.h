#pragma once

#include <glm/vec2.hpp>

#include "engine/platform/DrawList.h"

namespace engine {

class SpriteBitmaps;

// Reads every canvas of the running scene into the 2D layer: each enabled image and text on
// an active object under a canvas, canvases by sort order and, within one order, in tree
// order (later on top), the order hit testing uses too. Colours carry the canvas groups'
// alpha; text sizes scale with their canvas.
class UiCollector {
public:
    explicit UiCollector(SpriteBitmaps& bitmaps) : bitmaps(bitmaps) {}

    OverlayDraw Collect(glm::ivec2 drawableSize);

private:
    SpriteBitmaps& bitmaps;
};

}  // namespace engine
