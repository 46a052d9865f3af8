// The Game scene's frame headless, from the level's first frames on; and the level's rooms,
// doors and items copied so the scene holds sixteen of them, to show how the frame scales.

#include <benchmark/benchmark.h>

#include "engine/Runtime.h"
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
    for (auto _ : state) world.runtime().Step(kFrame);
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

}  // namespace
