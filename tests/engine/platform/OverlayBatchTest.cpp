// The overlay drawn in few draws: which items share a draw, and that the frame is the one
// drawn item by item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/Bitmap.h"
#include "engine/platform/Font.h"
#include "engine/platform/OverlayBatches.h"
#include "tests/engine/platform/GlTestWindow.h"

namespace engine {
namespace {

const auto kPictureA = std::make_shared<const Bitmap>(Bitmap::Filled(8, 8, 200, 40, 40, 255));
const auto kPictureB = std::make_shared<const Bitmap>(Bitmap::Filled(8, 8, 40, 200, 40, 160));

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

// The rectangles of each draw, in the order drawn.
std::vector<std::vector<float>> Lefts(const std::vector<OverlayBatch>& batches) {
    std::vector<std::vector<float>> lefts;
    for (const OverlayBatch& batch : batches) {
        lefts.emplace_back();
        for (const ScreenRect& rect : batch.covers) lefts.back().push_back(rect.x);
    }
    return lefts;
}

TEST(OverlayBatches, ItemsShareADrawOfTheirPictureUnlessSomethingBetweenOverlapsThem) {
    ASSERT_TRUE(Font::Default()->SolidUv()) << "the default font has solid ink";
    struct Case {
        const char* name;
        std::vector<QuadDraw> quads;
        std::vector<std::vector<float>> expected;  // each draw's items by their left edge
    };
    const std::vector<Case> cases{
        {"plain quads share the font's picture, overlapping or not",
         {Quad({0, 0, 50, 50}), Quad({10, 10, 50, 50}), Quad({200, 0, 5, 5})},
         {{0, 10, 200}}},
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

    OverlayDraw clipped;
    QuadDraw inside = Quad({0, 0, 10, 10});
    inside.clip = ScreenRect{0, 0, 5, 5};
    clipped.Add(inside);
    clipped.Add(Quad({100, 0, 10, 10}));
    clipped.Add(Label("", {200, 0, 50, 20}));
    EXPECT_EQ(Lefts(BatchOverlay(clipped)), (std::vector<std::vector<float>>{{0}, {100}}))
        << "a clip of its own is a draw of its own; empty text none";
}

// Buttons with labels, icons under and beside text, a picture drawn smaller than it is (its
// mip levels), half-transparent plain panels over all of it and a clipped label.
OverlayDraw Hud() {
    static const auto icon = [] {
        Bitmap image = Bitmap::Filled(64, 64, 0, 0, 0, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 64 + x) * 4];
                p[0] = static_cast<uint8_t>(x * 4);
                p[1] = static_cast<uint8_t>(y * 4);
                p[2] = 120;
                p[3] = ((x / 8 + y / 8) % 2) ? 255 : 90;
            }
        return std::make_shared<const Bitmap>(std::move(image));
    }();
    OverlayDraw hud;
    for (int i = 0; i < 4; ++i) {
        const float y = 10.0f + 50.0f * static_cast<float>(i);
        hud.Add(Quad({10, y, 140, 40}, nullptr, {0.2f, 0.22f, 0.2f, 0.85f}));
        hud.Add(Label("Продолжить", {14.5f, y + 8, 130, 30}));
        hud.Add(Quad({160, y, 40, 40}, icon));
        hud.Add(Quad({210.3f, y + 3.7f, 23, 23}, icon, {1, 1, 1, 0.7f}));
    }
    hud.Add(Quad({120, 30, 120, 120}, nullptr, {0, 0, 0, 0.4f}));
    hud.Add(Quad({130, 60, 50, 50}, icon));
    TextDraw clipped = Label("Inventory", {240, 200, 80, 30});
    clipped.clip = ScreenRect{240, 200, 40, 30};
    hud.Add(clipped);
    hud.Add(Quad({250, 10, 60, 60}, kPictureB));
    return hud;
}

class OverlayFrame : public ::testing::TestWithParam<bool> {};

TEST_P(OverlayFrame, IsTheFrameDrawnItemByItemWithPlainQuadsFromWhite) {
    constexpr int kWidth = 320, kHeight = 240;
    testing::GlTestWindow gl(kWidth, kHeight, GetParam());
    ASSERT_TRUE(gl.renderer) << gl.error;
    SceneDraw scene;
    scene.camera.background = {0.3f, 0.1f, 0.2f, 1};
    const OverlayDraw hud = Hud();
    ASSERT_LT(BatchOverlay(hud).size(), hud.order.size() / 2) << "the items share draws";

    gl.renderer->BeginFrame({kWidth, kHeight});
    gl.renderer->DrawScene(scene);
    gl.renderer->DrawOverlay(hud);
    const Bitmap batched = gl.renderer->ReadPixels();

    const auto white = std::make_shared<const Bitmap>(Bitmap::Filled(1, 1, 255, 255, 255, 255));
    gl.renderer->BeginFrame({kWidth, kHeight});
    gl.renderer->DrawScene(scene);
    for (const OverlayDraw::Item& item : hud.order) {
        OverlayDraw one;
        if (item.kind == OverlayDraw::Item::Kind::Text) {
            one.Add(hud.texts[item.index]);
        } else {
            QuadDraw quad = hud.quads[item.index];
            if (!quad.texture) quad.texture = white;
            one.Add(quad);
        }
        gl.renderer->DrawOverlay(one);
    }
    const Bitmap itemByItem = gl.renderer->ReadPixels();

    ASSERT_EQ(batched.rgba.size(), itemByItem.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < batched.rgba.size(); ++i)
        differing += batched.rgba[i] != itemByItem.rgba[i];
    EXPECT_EQ(differing, 0u) << "bytes that differ";
}

INSTANTIATE_TEST_SUITE_P(Apis, OverlayFrame, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES" : "GL"; });

}  // namespace
}  // namespace engine
