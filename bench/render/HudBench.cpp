// The Game scene's HUD drawn over a cleared 1280 x 720 window on the machine's GL (llvmpipe
// here), against the same frame without it: the stick's ring and disc, the house banner over
// its strip, buttons with labels, the health bar, the checklist and a subtitle. Processor time
// of every thread (the rasteriser's too); the pixels the overlay's triangles cover, as drawn
// and as they would be with every quad whole.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/platform/Bitmap.h"
#include "engine/platform/OverlayBatches.h"
#include "engine/platform/Renderer.h"
#include "engine/platform/SpriteCoverage.h"
#include "tests/engine/platform/GlTestWindow.h"
#include "tests/engine/platform/RingPicture.h"

namespace {

using engine::QuadDraw;
using engine::ScreenRect;

QuadDraw Quad(ScreenRect rect, glm::vec4 color,
              std::shared_ptr<const engine::Bitmap> picture = {}) {
    QuadDraw quad;
    quad.rect = rect;
    quad.color = color;
    quad.texture = std::move(picture);
    return quad;
}

void Label(engine::OverlayDraw& overlay, const char* text, ScreenRect rect, float size) {
    engine::TextDraw label;
    label.text = text;
    label.fontSize = size;
    label.color = {0.9f, 0.9f, 0.9f, 1};
    label.rect = rect;
    label.alignment = engine::TextAlign::MiddleCenter;
    overlay.Add(label);
}

// Where and how the Game scene's HUD draws at 1280 x 720.
engine::OverlayDraw GameHud() {
    static const auto ring = engine::testing::RingPicture(128, 54, 63);
    static const auto disc = engine::testing::RingPicture(128, -1, 63);
    static const auto banner =
        std::make_shared<const engine::Bitmap>(engine::Bitmap::Filled(960, 96, 60, 60, 70, 255));
    const glm::vec4 panel{0.16f, 0.17f, 0.16f, 0.85f};
    engine::OverlayDraw hud;
    Label(hud, "To do", {910, 173, 340, 30}, 20);
    hud.Add(Quad({908, 208, 22, 22}, {1, 1, 1, 0.3f}));
    Label(hud, "Find the generator", {945, 207, 310, 24}, 18);
    hud.Add(Quad({60, 400, 260, 260}, {1, 1, 1, 0.35f}, ring));
    hud.Add(Quad({135, 475, 110, 110}, {1, 1, 1, 0.45f}, disc));
    hud.Add(Quad({1045, 600, 170, 100}, panel));
    Label(hud, "Crouch", {1045, 600, 170, 100}, 26);
    hud.Add(Quad({1160, 78, 100, 80}, panel));
    Label(hud, "II", {1160, 78, 100, 80}, 30);
    hud.Add(Quad({1030, 78, 120, 80}, panel));
    Label(hud, "Inventory", {1030, 78, 120, 80}, 18);
    hud.Add(Quad({636, 356, 8, 8}, {1, 1, 1, 0.45f}, disc));
    hud.Add(Quad({480, 77, 320, 14}, {0.1f, 0.1f, 0.1f, 0.8f}));
    hud.Add(Quad({480, 77, 320, 14}, {0.75f, 0.1f, 0.08f, 1}));
    hud.Add(Quad({360, 467, 560, 75}, {0, 0, 0, 0.6f}));
    Label(hud, "Attention. This is an emergency announcement.", {360, 467, 560, 75}, 20);
    hud.Add(Quad({0, 0, 1280, 64}, {0.61f, 0.19f, 1, 1}));
    hud.Add(Quad({320, 0, 640, 64}, {1, 1, 1, 1}, banner));
    return hud;
}

float PixelsCovered(const std::vector<engine::OverlayBatch>& batches) {
    float area = 0;
    for (const engine::OverlayBatch& batch : batches)
        for (size_t i = 0; i + 2 < batch.vertices.size(); i += 3) {
            const auto &a = batch.vertices[i], &b = batch.vertices[i + 1],
                       &c = batch.vertices[i + 2];
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
    return area;
}

engine::testing::GlTestWindow& Window() {
    static engine::testing::GlTestWindow window(1280, 720);
    return window;
}

void DrawFrames(benchmark::State& state, bool withHud) {
    engine::Renderer* renderer = Window().renderer.get();
    if (!renderer) return state.SkipWithError(Window().error.c_str());
    const engine::OverlayDraw hud = GameHud();
    engine::SceneDraw scene;
    scene.shadows = false;
    for (auto _ : state) {
        renderer->BeginFrame({1280, 720});
        renderer->DrawScene(scene);
        renderer->DrawOverlay(withHud ? hud : engine::OverlayDraw{});
        renderer->Finish();
    }
    if (!withHud) return;
    engine::SpriteCoverage coverage;
    state.counters["pixels"] = PixelsCovered(engine::BatchOverlay(hud, nullptr, &coverage));
    state.counters["pixelsWhole"] = PixelsCovered(engine::BatchOverlay(hud));
}

void BM_FrameWithHud(benchmark::State& state) {
    DrawFrames(state, true);
}
BENCHMARK(BM_FrameWithHud)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_FrameWithoutHud(benchmark::State& state) {
    DrawFrames(state, false);
}
BENCHMARK(BM_FrameWithoutHud)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
