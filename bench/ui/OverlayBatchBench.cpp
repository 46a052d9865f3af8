// The CPU side of drawing the 2D layer: grouping a pause-menu-sized overlay into draws, with and
// without the atlas page (its per-frame check that it holds every sprite).
#include <benchmark/benchmark.h>

#include "engine/platform/Bitmap.h"
#include "engine/platform/Font.h"
#include "engine/platform/OverlayBatches.h"
#include "engine/platform/UiAtlas.h"

namespace {

engine::QuadDraw Quad(engine::ScreenRect rect, glm::vec4 color,
                      std::shared_ptr<const engine::Bitmap> texture = nullptr) {
    engine::QuadDraw quad;
    quad.rect = rect;
    quad.color = color;
    quad.texture = std::move(texture);
    return quad;
}

// About what the pause menu over the HUD holds: panels, buttons with labels, toggles, icons.
engine::OverlayDraw PauseMenu() {
    static const auto icon =
        std::make_shared<const engine::Bitmap>(engine::Bitmap::Filled(64, 64, 200, 90, 40, 255));
    static const auto ring =
        std::make_shared<const engine::Bitmap>(engine::Bitmap::Filled(128, 128, 255, 255, 255, 90));
    engine::OverlayDraw overlay;
    overlay.Add(Quad({60, 400, 260, 260}, {1, 1, 1, 0.5f}, ring));
    overlay.Add(Quad({0, 0, 1280, 720}, {0, 0, 0, 0.6f}));
    for (int i = 0; i < 12; ++i) {
        const float y = 80.0f + 50.0f * static_cast<float>(i);
        overlay.Add(Quad({460, y, 360, 44}, {0.2f, 0.22f, 0.2f, 0.9f}));
        engine::TextDraw label;
        label.text = i % 2 ? "Main menu" : "Look sensitivity";
        label.fontSize = 22;
        label.color = {0.9f, 0.9f, 0.85f, 1};
        label.rect = {470, y + 8, 340, 30};
        overlay.Add(label);
        overlay.Add(Quad({420, y + 8, 28, 28}, {1, 1, 1, 1}, icon));
    }
    return overlay;
}

void BM_BatchOverlay(benchmark::State& state) {
    const engine::OverlayDraw overlay = PauseMenu();
    for (auto _ : state) benchmark::DoNotOptimize(engine::BatchOverlay(overlay));
    state.counters["items"] = static_cast<double>(overlay.order.size());
}
BENCHMARK(BM_BatchOverlay)->Unit(benchmark::kMicrosecond);

void BM_BatchOverlayFromThePage(benchmark::State& state) {
    const engine::OverlayDraw overlay = PauseMenu();
    engine::UiAtlas atlas(engine::Font::Default());
    atlas.Include(overlay.quads);
    for (auto _ : state) {
        atlas.Include(overlay.quads);
        benchmark::DoNotOptimize(engine::BatchOverlay(overlay, &atlas));
    }
    state.counters["draws"] = static_cast<double>(engine::BatchOverlay(overlay, &atlas).size());
}
BENCHMARK(BM_BatchOverlayFromThePage)->Unit(benchmark::kMicrosecond);

// A new sprite: the page made anew (what the first showing of an icon costs).
void BM_NewPage(benchmark::State& state) {
    engine::UiAtlas atlas(engine::Font::Default());
    std::vector<engine::QuadDraw> quads(1);
    for (auto _ : state) {
        quads[0].texture =
            std::make_shared<const engine::Bitmap>(engine::Bitmap::Filled(64, 64, 10, 20, 30, 255));
        atlas.Include(quads);
        benchmark::DoNotOptimize(atlas.Page().get());
    }
}
BENCHMARK(BM_NewPage)->Unit(benchmark::kMillisecond);

}  // namespace
