// Frames of a busy scene at 1280 x 720 on the machine's GL (llvmpipe here): 300 lit cubes with
// a shadowing sun, point lights and fog, and 20 widgets with text. The frame is measured
// whole, and split into the update (the runtime's frame without drawing) and the draw.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Runtime.h"
#include "engine/platform/RenderService.h"
#include "engine/platform/Renderer.h"
#include "engine/platform/WindowedGame.h"
#include "engine/testing/Testing.h"

namespace {

nlohmann::json BusyScene() {
    using nlohmann::json;
    json objects = json::array();
    objects.push_back({{"name", "Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 12, -30}},
                       {"rotation", {20, 0, 0}},
                       {"components", {{{"type", "Camera"}, {"clearFlags", "SolidColor"}}}}});
    objects.push_back(
        {{"name", "Sun"},
         {"rotation", {50, 30, 0}},
         {"components", {{{"type", "Light"}, {"lightType", "Directional"}, {"shadows", "Soft"}}}}});
    for (int i = 0; i < 4; ++i)
        objects.push_back(
            {{"name", "Lamp" + std::to_string(i)},
             {"position", {-15 + 10 * i, 3, 0}},
             {"components", {{{"type", "Light"}, {"range", 12}, {"color", {1, 0.8, 0.6, 1}}}}}});
    objects.push_back({{"name", "Floor"},
                       {"scale", {6, 1, 6}},
                       {"components",
                        {{{"type", "MeshFilter"}, {"mesh", "Plane"}},
                         {{"type", "MeshRenderer"}, {"material", "materials/Grey.json"}}}}});
    for (int i = 0; i < 300; ++i) {
        const float x = static_cast<float>(i % 20) * 2.0f - 19.0f;
        const float z = static_cast<float>(i / 20) * 2.0f - 14.0f;
        objects.push_back({{"name", "Cube" + std::to_string(i)},
                           {"position", {x, 0.5f + (i % 3), z}},
                           {"rotation", {0, i * 7, 0}},
                           {"components",
                            {{{"type", "MeshFilter"}, {"mesh", "Cube"}},
                             {{"type", "MeshRenderer"}, {"material", "materials/Red.json"}}}}});
    }
    json widgets = json::array();
    for (int i = 0; i < 20; ++i) {
        const bool text = i % 2 == 1;
        json rect = {{"type", "RectTransform"},
                     {"anchorMin", {0, 1}},
                     {"anchorMax", {0, 1}},
                     {"pivot", {0, 1}},
                     {"anchoredPosition", {20 + (i % 4) * 300, -20 - (i / 4) * 110}},
                     {"sizeDelta", {280, 90}}};
        json widget = text ? json{{"type", "Text"},
                                  {"text", "Генератор починен: 3 из 5 деталей"},
                                  {"fontSize", 24}}
                           : json{{"type", "Image"}, {"color", {0.1, 0.1, 0.1, 0.7}}};
        widgets.push_back({{"name", "Widget" + std::to_string(i)}, {"components", {rect, widget}}});
    }
    objects.push_back({{"name", "Canvas"},
                       {"components",
                        {{{"type", "RectTransform"}},
                         {{"type", "Canvas"}, {"referenceResolution", {1280, 720}}}}},
                       {"children", widgets}});
    return {{"settings", {{"render", {{"fog", true}, {"fogDensity", 0.02}}}}},
            {"objects", objects}};
}

// One window and one busy scene for every benchmark of the run.
struct Stage {
    std::filesystem::path content;
    std::unique_ptr<engine::testing::World> world;
    std::unique_ptr<engine::WindowedGame> game;
    std::string error;

    Stage() {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        content = std::filesystem::temp_directory_path() / "facility-render-bench";
        std::filesystem::create_directories(content / "materials");
        std::ofstream(content / "materials" / "Red.json") << R"({"color": [0.8, 0.2, 0.2, 1]})";
        std::ofstream(content / "materials" / "Grey.json") << R"({"color": [0.5, 0.5, 0.5, 1]})";
        world = std::make_unique<engine::testing::World>(content);
        world->runtime().GetService<engine::RenderService>();
        if (!world->LoadScene(BusyScene().dump())) {
            error = "scene did not load";
            return;
        }
        engine::WindowedOptions options;
        options.window.width = 1280;
        options.window.height = 720;
        options.window.hidden = true;
        options.window.vsync = false;
        options.fixedFrameTime = true;
        options.mute = true;
        game = engine::WindowedGame::Open(world->runtime(), options, error);
        // FACILITY_RENDER_BENCH_PNG=path keeps a picture of the scene measured.
        if (const char* picture = std::getenv("FACILITY_RENDER_BENCH_PNG"); picture && game) {
            game->RequestScreenshot(picture);
            game->RunFrame();
        }
    }
    ~Stage() {
        game.reset();
        world.reset();
        std::filesystem::remove_all(content);
    }
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

void BM_WholeFrame(benchmark::State& state) {
    Stage& stage = TheStage();
    if (!stage.game) return state.SkipWithError(stage.error.c_str());
    for (auto _ : state) {
        stage.game->RunFrame();
        stage.game->renderer()->Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The runtime's frame with nothing attached to draw into.
void BM_UpdateOnly(benchmark::State& state) {
    Stage& stage = TheStage();
    if (!stage.game) return state.SkipWithError(stage.error.c_str());
    auto& service = stage.world->runtime().GetService<engine::RenderService>();
    service.Attach(nullptr, {1280, 720});
    for (auto _ : state) stage.world->runtime().Step(1.0f / 60.0f);
    service.Attach(stage.game->renderer(), {1280, 720});
}
BENCHMARK(BM_UpdateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the scene and canvases, drawing them, and waiting for the GPU.
void BM_DrawOnly(benchmark::State& state) {
    Stage& stage = TheStage();
    if (!stage.game) return state.SkipWithError(stage.error.c_str());
    auto& service = stage.world->runtime().GetService<engine::RenderService>();
    for (auto _ : state) {
        service.OnDraw();
        stage.game->renderer()->Finish();
    }
    const auto& stats = stage.game->renderer()->FrameStats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
