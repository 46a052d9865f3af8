// The Game scene's frame headless, from the level's first frames on; and the level's rooms,
// doors and items copied so the scene holds sixteen of them, to show how the frame scales; and
// the level's frame while the whole game is played through by touch.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "ScriptedRun.h"
#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/platform/ads/LocalAdBackend.h"
#include "engine/testing/Testing.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

size_t ActiveComponents(engine::Runtime& runtime) {
    size_t count = 0;
    runtime.ForEachObject(
        [&](engine::GameObject& object) {
            if (object.activeInHierarchy()) count += object.Components().size();
        },
        false);
    return count;
}

// One timed frame, kept out of line so a profiler can count the timed frames alone
// (valgrind --toggle-collect='*TimedFrame*').
[[gnu::noinline]] void TimedFrame(engine::Runtime& runtime) {
    runtime.Step(kFrame);
}

// Copies of the level's rooms, doors and items beside the original, 40 m apart.
void ScaleLevel(engine::testing::World& world, int copies) {
    for (const char* root : {"Level", "QuestItems", "Doors", "CraneRoom"}) {
        engine::GameObject* original = world.Find(root);
        if (!original) continue;
        for (int i = 1; i < copies; ++i) {
            engine::GameObject& copy = engine::Instantiate(*original);
            copy.transform().SetPosition(original->transform().position() +
                                         glm::vec3(40.0f * static_cast<float>(i), 0, 0));
        }
    }
}

void Frame(benchmark::State& state, int copies) {
    engine::testing::World world;
    if (!world.LoadSceneFile("Game")) {
        state.SkipWithError("the Game scene did not load");
        return;
    }
    ScaleLevel(world, copies);
    world.Step(120, kFrame);  // past the first frames' starts and fades
    for (auto _ : state) TimedFrame(world.runtime());
    const auto components = ActiveComponents(world.runtime());
    state.counters["components"] = static_cast<double>(components);
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(components) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void GameSceneFrame(benchmark::State& state) {
    Frame(state, 1);
}
BENCHMARK(GameSceneFrame)->Unit(benchmark::kMicrosecond);

void GameSceneFrame16x(benchmark::State& state) {
    Frame(state, 16);
}
BENCHMARK(GameSceneFrame16x)->Unit(benchmark::kMicrosecond);

// One iteration is one frame of the scripted playthrough (menu, walking, doors, the enemies
// and the monster's chase, a death and the reload, the ladders, the ending), started again
// when it ends; the script's own work before each frame is timed with it, as it is small.
void PlayedFrame(benchmark::State& state) {
    engine::Application::SetLanguageOverride("en");
    engine::LocalAdSettings adSettings;
    adSettings.loadDelaySeconds = 0;
    const auto ads = std::make_shared<engine::LocalAdBackend>(adSettings);
    engine::Advertising::UseBackend(ads);
    std::unique_ptr<engine::testing::World> world;
    std::unique_ptr<ScriptedRun> run;
    double slowest = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        if (!run || run->Finished()) {
            state.PauseTiming();
            run.reset();
            world.reset();  // one runtime at a time
            world = std::make_unique<engine::testing::World>();
            run = ScriptedRun::Load(engine::testing::World::SourceRoot() /
                                    "tests/playthrough/playthrough.script");
            if (!run || !world->LoadSceneFile("Menu")) {
                state.SkipWithError("the playthrough did not start");
                break;
            }
            world->runtime().SetInputSource(&run->input());
            ++runs;
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        ads->AwaitDueAnswers();
        run->BeforeFrame(world->runtime(), kFrame);
        world->runtime().Step(kFrame);
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["playthroughs"] = static_cast<double>(runs);
    run.reset();
    world.reset();
    engine::Advertising::UseBackend(nullptr);
    engine::Application::SetLanguageOverride(std::nullopt);
}
BENCHMARK(PlayedFrame)->Unit(benchmark::kMicrosecond)->Iterations(8000);

}  // namespace
