// The rows of the window an overlay hides whole, left undrawn by the 3D views.
#include <gtest/gtest.h>

#include "engine/platform/Bitmap.h"
#include "engine/platform/HiddenRows.h"

namespace engine {
namespace {

// Builds overlays out of plain rectangles, passes each to RowsHiddenBy for a 1280 x 720 window and
// compares the counts of fully covered rows at the top and bottom edges. Strip supplies the quads,
// opaque and as wide as the window unless a case says otherwise. Each case fills a fresh
// OverlayDraw, so no quad carries over to the next.
QuadDraw Strip(float y, float height, float alpha = 1, float x = 0, float width = 1280) {
    QuadDraw quad;
    quad.rect = {x, y, width, height};
    quad.color = {0.5f, 0.2f, 0.9f, alpha};
    return quad;
}

TEST(HiddenRowsTest, OnlyOpaquePlainStripsAcrossTheWholeWidthHideRows) {
    struct Case {
        const char* what;
        std::vector<QuadDraw> quads;
        // Counted inward from each edge, whole rows only: a strip from 0 to 63.5 gives 63, and one
        // from 700.5 to 720 gives 19.
        int top, bottom;
    };
    QuadDraw pictured = Strip(0, 64);
    pictured.texture = std::make_shared<Bitmap>(Bitmap::Filled(4, 4, 255, 255, 255, 255));
    // The clip leaves 32 full-width rows, yet the expected count is 0, not 32.
    QuadDraw clipped = Strip(0, 64);
    clipped.clip = ScreenRect{0, 0, 1280, 32};
    const std::vector<Case> cases = {
        {"a banner strip at the top", {Strip(0, 64)}, 64, 0},
        {"one at the bottom", {Strip(656, 64)}, 0, 64},
        {"a part row is not hidden", {Strip(0, 63.5f), Strip(700.5f, 19.5f)}, 63, 19},
        {"strips that meet", {Strip(30, 34), Strip(0, 30)}, 64, 0},
        {"strips with a gap", {Strip(0, 30), Strip(31, 33)}, 30, 0},
        {"a strip off the edge", {Strip(10, 54)}, 0, 0},
        {"see-through", {Strip(0, 64, 0.9f)}, 0, 0},
        {"short of the width", {Strip(0, 64, 1, 1, 1279)}, 0, 0},
        {"wider than the window", {Strip(-10, 74, 1, -5, 1300)}, 64, 0},
        {"a picture may have holes", {pictured}, 0, 0},
        {"clipped", {clipped}, 0, 0},
        {"the whole window", {Strip(0, 720)}, 720, 0},
        {"none", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayDraw overlay;
        for (const QuadDraw& quad : c.quads) overlay.Add(quad);
        const HiddenRows rows = RowsHiddenBy(overlay, {1280, 720});
        EXPECT_EQ(rows.top, c.top);
        EXPECT_EQ(rows.bottom, c.bottom);
    }
}

}  // namespace
}  // namespace engine
