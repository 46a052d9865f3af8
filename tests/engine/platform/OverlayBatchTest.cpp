// The overlay drawn in few draws and few pixels: which items share a draw, the atlas page that
// small sprites and the default font share, the parts of a sprite that have ink, and that the
// frame is the one drawn item by item, each whole from its own picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Bitmap.h"
#include "engine/platform/Font.h"
#include "engine/platform/OverlayBatches.h"
#include "engine/platform/SpriteCoverage.h"
#include "engine/platform/UiAtlas.h"
#include "engine/testing/Testing.h"
#include "tests/engine/platform/GlTestWindow.h"
#include "tests/engine/platform/RingPicture.h"

namespace engine {
namespace {

// Checks overlay drawing at two levels. The first tests need no window: they hand items to the
// batcher, the atlas and the sprite cutter and compare the draws, texels and rectangles that come
// back with worked values. The OverlayFrame tests then render whole overlays through a real
// renderer, once for GL and once for GLES, and compare pixels with an item-by-item drawing or with
// a stored picture. The helpers that build items serve both levels, and the order in which items
// are added to an overlay is the order they must appear to be painted in.
const auto kPictureA = std::make_shared<const Bitmap>(Bitmap::Filled(8, 8, 200, 40, 40, 255));
// Differs from the first picture in identity as well as colour, so the two cannot share a draw by
// picture alone; its alpha of 160 also makes its blending visible in a rendered frame.
const auto kPictureB = std::make_shared<const Bitmap>(Bitmap::Filled(8, 8, 40, 200, 40, 160));

// The default alpha of 0.8 keeps a quad visible but not opaque, so a test that wants a quad to
// hide what lies under it has to pass an alpha of 1 itself.
QuadDraw Quad(ScreenRect rect, std::shared_ptr<const Bitmap> texture = nullptr,
              glm::vec4 color = {1, 1, 1, 0.8f}) {
    QuadDraw quad;
    quad.rect = rect;
    quad.texture = std::move(texture);
    quad.color = color;
    return quad;
}

TextDraw Label(const char* text, ScreenRect rect) {
    TextDraw label;
    label.text = text;
    label.fontSize = 18;
    label.color = {1, 1, 0.6f, 1};
    label.rect = rect;
    return label;
}

// Red rises along x and green down y, so a texel out of place shows; with `checkered`, the
// alpha alternates in squares of eight.
std::shared_ptr<const Bitmap> Gradient(int width, int height, bool checkered) {
    Bitmap image = Bitmap::Filled(width, height, 0, 0, 120, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Since x stays below width the result stays below 256 and fits a byte: at width 16
            // the steps are 16 and the last column is 240.
            p[0] = static_cast<uint8_t>(x * 256 / width);
            p[1] = static_cast<uint8_t>(y * 256 / height);
            // Square (0, 0) gets 90 and its neighbour from x = 8 gets 255. Neighbouring squares
            // always differ, so a lookup that is off by a square changes the blending.
            if (checkered) p[3] = ((x / 8 + y / 8) % 2) ? 255 : 90;
        }
    return std::make_shared<const Bitmap>(std::move(image));
}

// The rectangles of each draw, in the order drawn.
std::vector<std::vector<float>> Lefts(const std::vector<OverlayBatch>& batches) {
    std::vector<std::vector<float>> lefts;
    for (const OverlayBatch& batch : batches) {
        lefts.emplace_back();
        for (const ScreenRect& rect : batch.covers) lefts.back().push_back(rect.x);
    }
    return lefts;
}

// Each case adds its quads in order and compares the grouping, draws and items within a draw both
// in order. Joining an earlier draw means being painted earlier, which is allowed only if nothing
// painted in between touches the item.
TEST(OverlayBatches, ItemsShareADrawOfTheirPictureUnlessSomethingBetweenOverlapsThem) {
    struct Case {
        const char* name;
        std::vector<QuadDraw> quads;
        std::vector<std::vector<float>> expected;  // each draw's items by their left edge
    };
    // In the case of the later item, the picture at 40 passes the one at 20..30, which it does not
    // touch, and joins draw 0. The quad at 45 overlaps that item at 40..50, but its own picture's
    // draw is the second one, so joining it still paints it afterwards. In the touching case the
    // quad at 20 ends at exactly 30, where the next begins, and that already forbids the join.
    const std::vector<Case> cases{
        {"plain quads share a draw of no picture, overlapping or not",
         {Quad({0, 0, 50, 50}), Quad({10, 10, 50, 50}), Quad({200, 0, 5, 5})},
         {{0, 10, 200}}},
        {"a panel beside a picture over a panel joins the panels' draw",
         {Quad({0, 0, 50, 50}), Quad({5, 5, 10, 10}, kPictureA), Quad({200, 0, 5, 5})},
         {{0, 200}, {5}}},
        {"a picture joins its earlier draw past what it does not touch",
         {Quad({0, 0, 10, 10}, kPictureA), Quad({20, 0, 10, 10}), Quad({40, 0, 10, 10}, kPictureA)},
         {{0, 40}, {20}}},
        {"what overlaps keeps its order",
         {Quad({0, 0, 10, 10}, kPictureA), Quad({20, 0, 10, 10}), Quad({25, 5, 10, 10}, kPictureA)},
         {{0}, {20}, {25}}},
        {"touching counts as overlapping",
         {Quad({0, 0, 10, 10}, kPictureA), Quad({20, 0, 10, 10}), Quad({30, 0, 10, 10}, kPictureA)},
         {{0}, {20}, {30}}},
        {"a later item joins the latest draw of its picture, after what it covers",
         {Quad({0, 0, 10, 10}, kPictureA), Quad({20, 0, 10, 10}, kPictureB),
          Quad({40, 0, 10, 10}, kPictureA), Quad({45, 5, 10, 10}, kPictureB)},
         {{0, 40}, {20, 45}}},
        {"invisible items make no draw",
         {Quad({0, 0, 10, 10}, nullptr, {1, 1, 1, 0}),
          Quad({0, 0, 10, 10}, kPictureA, {1, 1, 1, 0})},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayDraw overlay;
        for (const QuadDraw& quad : c.quads) overlay.Add(quad);
        EXPECT_EQ(Lefts(BatchOverlay(overlay)), c.expected);
    }

    // Both quads are plain and far apart, so without the clip they would share one draw; the clip
    // is the only thing that can separate them.
    OverlayDraw clipped;
    QuadDraw inside = Quad({0, 0, 10, 10});
    inside.clip = ScreenRect{0, 0, 5, 5};
    clipped.Add(inside);
    clipped.Add(Quad({100, 0, 10, 10}));
    clipped.Add(Label("", {200, 0, 50, 20}));
    EXPECT_EQ(Lefts(BatchOverlay(clipped)), (std::vector<std::vector<float>>{{0}, {100}}))
        << "a clip of its own is a draw of its own; empty text none";
}

TEST(UiAtlas, HoldsSmallSquarePicturesBelowTheUntouchedFontWithTheirEdgesAround) {
    const auto font = Font::Default();
    UiAtlas atlas(font);
    ASSERT_TRUE(atlas.Page()) << "the default font leaves its last row blank";
    // Sides of 16 and 8 are powers of two but unequal, so a mix-up of width and height shows in
    // the checks below.
    const auto small = Gradient(16, 8, false);
    const Bitmap& gradient = *small;
    const auto odd = std::make_shared<const Bitmap>(Bitmap::Filled(12, 12, 9, 9, 9));
    const auto large = std::make_shared<const Bitmap>(Bitmap::Filled(256, 256, 9, 9, 9));
    const auto tiny = std::make_shared<const Bitmap>(Bitmap::Filled(4, 4, 9, 9, 9));
    // Only the pictures matter here, so the rectangles stay empty. The last quad has no picture at
    // all, which Include has to accept.
    std::vector<QuadDraw> quads{Quad({}, small), Quad({}, odd), Quad({}, large), Quad({}, tiny),
                                Quad({})};
    atlas.Include(quads);
    // Taken after Include so that it holds the new sprite, and kept so that the end of the test
    // can compare it with the page of a second Include.
    const auto page = atlas.Page();
    EXPECT_FALSE(atlas.SpriteUv(odd.get(), {0, 0, 1, 1})) << "sides not powers of two";
    EXPECT_FALSE(atlas.SpriteUv(large.get(), {0, 0, 1, 1})) << "larger than a cell";
    EXPECT_FALSE(atlas.SpriteUv(tiny.get(), {0, 0, 1, 1})) << "too small for its padding";

    const Bitmap& glyphs = *font->Atlas();
    // Equal widths are a precondition for the byte comparison below: only then do the font's rows
    // lie at the same offsets in the page.
    ASSERT_EQ(page->width, glyphs.width);
    EXPECT_EQ(page->height, glyphs.height * 2);
    EXPECT_TRUE(std::equal(glyphs.rgba.begin(), glyphs.rgba.end(), page->rgba.begin()));
    // The page is as wide as the font but twice as high, so u stays and v halves: 0.5 becomes 0.25
    // and 1 becomes 0.5.
    EXPECT_EQ(atlas.FontUv({0.25f, 0.5f, 0.75f, 1}), glm::vec4(0.25f, 0.25f, 0.75f, 0.5f));

    const auto uv = atlas.SpriteUv(small.get(), {0, 0, 1, 1});
    ASSERT_TRUE(uv);
    // The uv holds left, top, right and bottom as fractions of the page; multiplied by the page's
    // size they are texels again.
    const int left = static_cast<int>((*uv).x * page->width);
    const int top = static_cast<int>((*uv).y * page->height);
    EXPECT_EQ(static_cast<int>((*uv).z * page->width) - left, 16);
    EXPECT_EQ(left % 8, 0) << "at a multiple of half its side, for its mip levels";
    EXPECT_GE(top, glyphs.height);
    // Every texel of the picture, and the nearest edge texel for eight around it.
    for (int y = -8; y < 16; ++y)
        for (int x = -8; x < 24; ++x) {
            // Clamping makes the expected border: (-8, -8) must equal the picture's texel (0, 0),
            // and (23, 15) its last one, (15, 7). Without that border, filtering at the sprite's
            // edge would mix in its neighbours on the page.
            const uint8_t* want = gradient.Pixel(std::clamp(x, 0, 15), std::clamp(y, 0, 7));
            const uint8_t* got = page->Pixel(left + x, top + y);
            ASSERT_TRUE(std::equal(want, want + 4, got)) << x << ", " << y;
        }

    atlas.Include(quads);
    EXPECT_EQ(atlas.Page(), page) << "nothing new: the same page";
}

// Two opposite demands are checked for each case: the pieces together must stay under a share of
// the quad's area, and yet no pixel that could show ink may fall outside them. Either alone would
// be met by drawing everything or nothing.
TEST(SpriteCoverage, KeepsEveryPixelThatMayDrawAndLittleElse) {
    const auto ring = testing::RingPicture(128, 52, 62);
    const auto disc = testing::RingPicture(128, -1, 62);
    const auto clear = std::make_shared<const Bitmap>(Bitmap::Filled(64, 64, 255, 255, 255, 0));
    const auto solid = std::make_shared<const Bitmap>(Bitmap::Filled(64, 64, 255, 255, 255));
    struct Case {
        const char* name;
        std::shared_ptr<const Bitmap> picture;
        float side;
        glm::vec4 uv;
        size_t pieces;      // 0 for several
        float mostCovered;  // of the quad's area
    };
    // Texels per pixel decide much here: the ring of 128 texels has about 0.5 at side 260, 1.16 at
    // 110 and 3.2 at 40, where the blur is too wide for a cut.
    const Case cases[] = {
        {"a ring drawn twice its size", ring, 260, {0, 0, 1, 1}, 0, 0.5f},
        {"a ring at its size", ring, 128, {0, 0, 1, 1}, 0, 0.6f},
        {"a ring a little smaller (two mip levels)", ring, 110, {0, 0, 1, 1}, 0, 0.75f},
        {"a disc's corners save too little", disc, 110, {0, 0, 1, 1}, 1, 1},
        {"a ring's right half", ring, 128, {0.5f, 0, 1, 1}, 0, 0.6f},
        {"a ring far smaller: its mip levels blur the middle", ring, 40, {0, 0, 1, 1}, 1, 1},
        {"too small to cut", ring, 24, {0, 0, 1, 1}, 1, 1},
        {"ink everywhere", solid, 100, {0, 0, 1, 1}, 1, 1},
        {"a picture without ink draws nothing", clear, 100, {0, 0, 1, 1}, 0, 0},
        {"a mirrored uv is drawn whole", ring, 128, {1, 0, 0, 1}, 1, 1},
    };
    // One object answers all cases. The same ring is asked for at several sizes and uvs, so
    // whatever it keeps between calls must not carry one case's answer into another.
    SpriteCoverage coverage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The half pixel in x keeps the cutting from relying on a rectangle that starts on a whole
        // pixel.
        const ScreenRect rect{10.5f, 20, c.side, c.side};
        const auto pieces = coverage.Pieces(c.picture, rect, c.uv);
        if (c.pieces) {
            ASSERT_EQ(pieces.size(), c.pieces);
        }
        float area = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const ScreenRect& a = pieces[i].rect;
            area += a.width * a.height;
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                const ScreenRect& b = pieces[j].rect;
                // The comparisons are strict, so pieces may share an edge. A real overlap would
                // blend a half-transparent sprite twice there, and would also make the summed area
                // count it twice.
                EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                             b.y < a.y + a.height)
                    << "pieces " << i << " and " << j << " overlap";
            }
            // Each piece's uv is the quad's at its corners.
            const glm::vec4& uv = pieces[i].uv;
            // For the ring's right half, u runs from 0.5 to 1 over 128 pixels, so a piece starting
            // 32 pixels in must have 0.5 + 0.5 * 32 / 128 = 0.625.
            EXPECT_FLOAT_EQ(uv.x, c.uv.x + (c.uv.z - c.uv.x) * (a.x - rect.x) / rect.width);
            EXPECT_FLOAT_EQ(uv.w,
                            c.uv.y + (c.uv.w - c.uv.y) * (a.y + a.height - rect.y) / rect.height);
        }
        // The small addition allows for rounding in the sum of the pieces' areas.
        EXPECT_LE(area, c.mostCovered * rect.width * rect.height + 0.01f);
        // A count of 0 leaves the number of pieces open; together with a covered share of 0 it
        // means that there must be none.
        if (c.pieces == 0 && c.mostCovered == 0) {
            EXPECT_TRUE(pieces.empty());
        }
        // Every pixel whose bilinear lookup at level 0 reaches an inked texel is in a piece.
        const Bitmap& picture = *c.picture;
        // Texels stepped over per pixel. It is negative for the mirrored uv, which the lower bound
        // of 1 on the reach below takes care of.
        const float texels = (c.uv.z - c.uv.x) * static_cast<float>(picture.width) / c.side;
        for (int py = 0; py < static_cast<int>(c.side); ++py)
            for (int px = 0; px < static_cast<int>(c.side); ++px) {
                const float u = (c.uv.x + (c.uv.z - c.uv.x) * (px + 0.5f) / c.side) *
                                static_cast<float>(picture.width);
                const float v = (c.uv.y + (c.uv.w - c.uv.y) * (py + 0.5f) / c.side) *
                                static_cast<float>(picture.height);
                // At side 110 the step of 1.16 gives a reach of 2 texels each way, at side 40 the
                // step of 3.2 gives 4. Anything below 1 still looks one texel around, as bilinear
                // filtering does.
                const int reach = static_cast<int>(std::ceil(std::max(1.0f, texels)));
                bool inked = false;
                for (int ty = static_cast<int>(v) - reach; ty <= static_cast<int>(v) + reach; ++ty)
                    for (int tx = static_cast<int>(u) - reach;
                         tx <= static_cast<int>(u) + reach && !inked; ++tx)
                        inked = picture.Pixel(std::clamp(tx, 0, picture.width - 1),
                                              std::clamp(ty, 0, picture.height - 1))[3] > 0;
                // Pixels without ink may lie in a piece or not; only the area limit above judges
                // those.
                if (!inked) continue;
                // The same sample point in the quad's own coordinates: pixel 0 lies at x = 10.5 +
                // 0.5 = 11.
                const float x = rect.x + px + 0.5f, y = rect.y + py + 0.5f;
                const bool kept = std::any_of(pieces.begin(), pieces.end(),
                                              [&](const auto& p) { return p.rect.Contains(x, y); });
                ASSERT_TRUE(kept) << "pixel " << px << ", " << py << " may draw ink";
            }
    }
}

// Buttons with labels, icons under and beside text, a picture drawn smaller than it is (its
// mip levels), half-transparent plain panels over all of it and a clipped label.
OverlayDraw Hud() {
    // Static, so each call hands out the same picture object; batching goes by the picture, not by
    // equal contents.
    static const auto icon = Gradient(64, 64, true);
    OverlayDraw hud;
    for (int i = 0; i < 4; ++i) {
        const float y = 10.0f + 50.0f * static_cast<float>(i);
        hud.Add(Quad({10, y, 140, 40}, nullptr, {0.2f, 0.22f, 0.2f, 0.85f}));
        hud.Add(Label("Продолжить", {14.5f, y + 8, 130, 30}));
        hud.Add(Quad({160, y, 40, 40}, icon));
        // The fractional position and a step of 64 / 23, about 2.8 texels a pixel, make rounding
        // differences between ways of drawing visible.
        hud.Add(Quad({210.3f, y + 3.7f, 23, 23}, icon, {1, 1, 1, 0.7f}));
    }
    // Covers x 120..240 and y 30..150, so it lies over buttons and icons added before it and
    // cannot be painted ahead of them.
    hud.Add(Quad({120, 30, 120, 120}, nullptr, {0, 0, 0, 0.4f}));
    // Lies on the panel just added, so it must not join the earlier draw of the same icon, which
    // is painted beneath that panel.
    hud.Add(Quad({130, 60, 50, 50}, icon));
    TextDraw clipped = Label("Inventory", {240, 200, 80, 30});
    clipped.clip = ScreenRect{240, 200, 40, 30};
    hud.Add(clipped);
    hud.Add(Quad({250, 10, 60, 60}, kPictureB));
    return hud;
}

// Opaque quads over plain ones: a picture of its own (a banner over its strip) and a plain quad
// at odd coordinates hide what they cover; a clipped one, a half-transparent one and text
// hide nothing.
OverlayDraw Covered() {
    // Sides of 12 and 6 are not powers of two, which keeps the banner out of the atlas; its alpha
    // is 255 throughout, so a quad of alpha 1 with it is opaque.
    static const auto banner = Gradient(12, 6, false);
    OverlayDraw covered;
    covered.Add(Quad({0, 0, 320, 40}, nullptr, {0.6f, 0.2f, 1, 1}));
    covered.Add(Label("Hidden", {70, 5, 100, 30}));
    // Hides x 60..260 of the strip, 200 * 40 of its area, and the whole label, which lies within
    // 70..170.
    covered.Add(Quad({60, 0, 200, 40}, banner, {1, 1, 1, 1}));
    covered.Add(Quad({0, 100, 320, 30}, nullptr, {0.1f, 0.8f, 0.3f, 0.5f}));
    // Lies wholly inside the half-transparent panel and hides 50 * 20 of it; the odd coordinates
    // test a cut that falls between pixels.
    covered.Add(Quad({100.5f, 105.25f, 50, 20}, nullptr, {0.9f, 0.1f, 0.1f, 1}));
    covered.Add(Quad({10, 160, 100, 60}, nullptr, {0.2f, 0.2f, 0.9f, 1}));
    QuadDraw clipped = Quad({20, 170, 60, 40}, nullptr, {1, 1, 1, 1});
    // The quad's colour is opaque, but it shows only in its left half, so hiding by its full
    // rectangle would lose part of the blue quad below.
    clipped.clip = ScreenRect{20, 170, 30, 40};
    covered.Add(clipped);
    covered.Add(Quad({60, 150, 80, 50}, banner, {1, 1, 1, 0.9f}));
    return covered;
}

// The area the plain quads' triangles cover.
float PlainArea(const std::vector<OverlayBatch>& batches) {
    float area = 0;
    // Draws with a picture are skipped by the loop's condition. Adding 2 to i, rather than
    // subtracting from the size, keeps an empty vertex list from wrapping around.
    for (const OverlayBatch& batch : batches)
        for (size_t i = 0; !batch.texture && i + 2 < batch.vertices.size(); i += 3) {
            const OverlayVertex &a = batch.vertices[i], &b = batch.vertices[i + 1],
                                &c = batch.vertices[i + 2];
            // Half the cross product of two sides, made positive so that the winding does not
            // matter: a 50 by 20 quad gives two triangles of 500.
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
    return area;
}

// The parameter chooses the API of the window: false for GL, true for GLES. Googletest builds a
// new fixture for each test and parameter, so no renderer state passes from one to the next.
class OverlayFrame : public ::testing::TestWithParam<bool> {
protected:
    static constexpr int kWidth = 320, kHeight = 240;

    // A fatal failure here keeps the test body from running, so the bodies may use the renderer
    // without checking it.
    void SetUp() override { ASSERT_TRUE(gl.renderer) << gl.error; }
    // A frame of a plain background, then `draw` on it.
    Bitmap Frame(const std::function<void(Renderer&)>& draw) {
        SceneDraw scene;
        scene.camera.background = {0.3f, 0.1f, 0.2f, 1};
        // The order is fixed: begin the frame, draw the view, let the caller draw over it, and
        // read the pixels last.
        gl.renderer->BeginFrame({kWidth, kHeight});
        gl.renderer->DrawScene(scene);
        draw(*gl.renderer);
        return gl.renderer->ReadPixels();
    }

    // Within 2 a channel of tests/engine/platform/golden/NAME; FACILITY_UPDATE_GOLDEN=1
    // writes it anew (GL).
    void ExpectLikeGolden(const Bitmap& image, const char* name) const {
        const auto file = testing::World::SourceRoot() / "tests/engine/platform/golden" / name;
        std::string error;
        // Only the GL run writes the picture; the GLES run compares with it even during an update,
        // so the two APIs stay held to one picture.
        if (std::getenv("FACILITY_UPDATE_GOLDEN") && !GetParam()) {
            ASSERT_TRUE(WritePng(file, image, error)) << error;
            return;
        }
        const auto expected = LoadBitmapFile(file, error);
        ASSERT_TRUE(expected) << error;
        // Has to stop the test on a mismatch, because the loop below indexes both images by the
        // size of one.
        ASSERT_EQ(expected->rgba.size(), image.rgba.size());
        int worst = 0;
        for (size_t i = 0; i < image.rgba.size(); ++i)
            worst = std::max(worst, std::abs(int(image.rgba[i]) - int(expected->rgba[i])));
        EXPECT_LE(worst, 2) << name;
    }

    testing::GlTestWindow gl{kWidth, kHeight, GetParam()};
};

TEST_P(OverlayFrame, IsTheFrameDrawnItemByItemWithPlainQuadsFromWhite) {
    const OverlayDraw hud = Hud();
    // The overlay has 20 items, so fewer than 10 draws are demanded; otherwise the comparison
    // below would hardly test sharing.
    ASSERT_LT(BatchOverlay(hud).size(), hud.order.size() / 2) << "the items share draws";
    SpriteCoverage coverage;
    const OverlayDraw covered = Covered();
    // Plain quads are cut only when a coverage is passed, so the second call gives the full area;
    // the difference must be 8000 for the banner and 1000 for the red quad.
    EXPECT_FLOAT_EQ(PlainArea(BatchOverlay(covered, nullptr, &coverage)),
                    PlainArea(BatchOverlay(covered)) - 200 * 40 - 50 * 20)
        << "what the banner and the red quad hide is not drawn, nothing else left out";
    // Three texels a side: too odd for the atlas, so drawn from a picture of its own.
    const auto white = std::make_shared<const Bitmap>(Bitmap::Filled(3, 3, 255, 255, 255, 255));
    for (const OverlayDraw* overlay : {&hud, &covered}) {
        const Bitmap batched = Frame([&](Renderer& r) { r.DrawOverlay(*overlay); });
        const Bitmap itemByItem = Frame([&](Renderer& r) {
            for (const OverlayDraw::Item& item : overlay->order) {
                // With a single item per overlay there is nothing to share a draw with and nothing
                // to hide, which makes this the reference for order and for the parts left out.
                OverlayDraw one;
                if (item.kind == OverlayDraw::Item::Kind::Text) {
                    one.Add(overlay->texts[item.index]);
                } else {
                    // A copy, so that giving it the white picture does not change the overlay
                    // under test.
                    QuadDraw quad = overlay->quads[item.index];
                    if (!quad.texture) quad.texture = white;
                    one.Add(quad);
                }
                r.DrawOverlay(one);
            }
        });
        ASSERT_EQ(batched.rgba.size(), itemByItem.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < batched.rgba.size(); ++i)
            differing += batched.rgba[i] != itemByItem.rgba[i];
        // Exact equality, unlike the tolerance of the stored pictures: both frames come from the
        // same renderer, and batching may not change a byte.
        EXPECT_EQ(differing, 0u) << "bytes that differ";
    }
}

// tests/engine/platform/golden/overlay-hud.png was drawn with every sprite from its own
// picture; from the page, a sprite's texel lookups may round a step apart (two mip levels,
// so up to 2 a channel).
TEST_P(OverlayFrame, DrawsSpritesFromThePageAsFromTheirOwnPictures) {
    const Bitmap image = Frame([](Renderer& r) { r.DrawOverlay(Hud()); });

    ExpectLikeGolden(image, "overlay-hud.png");
}

// tests/engine/platform/golden/overlay-sprites.png was drawn with every quad whole; drawn
// where they have ink only, rings and discs of every size look the same over panels of colour.
TEST_P(OverlayFrame, DrawsSpritesOnlyWhereTheyHaveInkAsWhole) {
    const auto ring = testing::RingPicture(128, 52, 62);
    const auto disc = testing::RingPicture(128, -1, 62);
    OverlayDraw sprites;
    sprites.Add(Quad({0, 0, 160, 240}, nullptr, {0.9f, 0.8f, 0.1f, 1}));
    sprites.Add(Quad({160, 120, 160, 120}, nullptr, {0.1f, 0.5f, 0.9f, 0.6f}));
    // The sizes run from enlarged (220) to about a third (40). The first ring starts left of the
    // frame and the third ends right of it, at 328 of 320, and the last lies across the border
    // between the two panels.
    const struct {
        std::shared_ptr<const Bitmap> picture;
        ScreenRect rect;
    } shown[] = {
        {ring, {-20, 10, 220, 220}}, {disc, {95.3f, 5.6f, 110, 110}}, {ring, {200, 0, 128, 128}},
        {ring, {180, 150, 64, 64}},  {disc, {250, 140, 45, 45}},      {ring, {130, 180, 40, 40}},
    };
    // At an alpha of 0.9 a place drawn twice by overlapping pieces would come out different from
    // one drawn once.
    for (const auto& s : shown) sprites.Add(Quad(s.rect, s.picture, {1, 1, 1, 0.9f}));
    const Bitmap image = Frame([&](Renderer& r) { r.DrawOverlay(sprites); });

    ExpectLikeGolden(image, "overlay-sprites.png");
}

INSTANTIATE_TEST_SUITE_P(Apis, OverlayFrame, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES" : "GL"; });

}  // namespace
}  // namespace engine
