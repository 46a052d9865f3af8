#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/testing/Testing.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiGeometry.h"

namespace {

// The pure ordering step over 200 overlapping widgets.
void BM_FindTopmost200(benchmark::State& state) {
    std::vector<engine::HitCandidate> candidates;
    for (int i = 0; i < 200; ++i) {
        const float x = float(i % 20) * 60.0f;
        const float y = float(i / 20) * 60.0f;
        candidates.push_back({{{x, y}, {x + 90.0f, y + 90.0f}}, i % 3, i});
    }
    float t = 0;
    for (auto _ : state) {
        t += 7.0f;
        benchmark::DoNotOptimize(
            engine::FindTopmost(candidates, {std::fmod(t, 1200.0f), std::fmod(t * 0.37f, 600.0f)}));
    }
}
BENCHMARK(BM_FindTopmost200);

// A full raycast through the scene: 200 image widgets in 20 panels on one canvas, each with a
// rectangle computed from its anchors; what one pointer press costs.
void BM_RaycastScene200(benchmark::State& state) {
    std::string json = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas",
        "referenceResolution": [1280, 720]}], "children": [)";
    for (int p = 0; p < 20; ++p) {
        json += std::string(p ? "," : "") + R"({"name": "Panel)" + std::to_string(p) +
                R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [)";
        for (int w = 0; w < 10; ++w) {
            const int i = p * 10 + w;
            json += std::string(w ? "," : "") + R"({"name": "W", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "anchoredPosition": [)" +
                    std::to_string((i % 20) * 60 + 40) + ", " + std::to_string((i / 20) * 60 + 40) +
                    R"(], "sizeDelta": [90, 90]}, {"type": "Image"}]})";
        }
        json += "]}";
    }
    json += "]}]}";
    engine::testing::World world;
    if (!world.LoadScene(json)) {
        state.SkipWithError("scene did not load");
        return;
    }
    world.Step();
    engine::EventSystem& events = engine::EventSystem::current();
    float t = 0;
    for (auto _ : state) {
        t += 7.0f;
        benchmark::DoNotOptimize(
            events.Raycast({std::fmod(t, 1280.0f), std::fmod(t * 0.37f, 720.0f)}));
    }
}
BENCHMARK(BM_RaycastScene200);

}  // namespace
