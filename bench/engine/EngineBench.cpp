// Frame overhead of the runtime itself: updating many components and resuming routines.

#include <benchmark/benchmark.h>

#include "engine/Register.h"
#include "engine/testing/Testing.h"

namespace bench {

// A component that does almost nothing each frame, so the runtime's own cost shows.
class Ticker : public engine::Component {
    FACILITY_COMPONENT(Ticker, engine::Component)

public:
    int ticks = 0;

protected:
    void Update() override { ++ticks; }
};

void Ticker::Reflect(engine::Reflector<Ticker>&) {}

}  // namespace bench

FACILITY_REGISTER_IN_PROGRAM(bench::Ticker)

namespace {

void FrameWith10000Components(benchmark::State& state) {
    engine::testing::World world;
    for (int i = 0; i < 10000; ++i) engine::GameObject::Create("T").AddComponent<bench::Ticker>();
    world.Step();
    for (auto _ : state) world.runtime().Step(1.0f / 60.0f);  // the time shown is per frame
}
BENCHMARK(FrameWith10000Components)->Unit(benchmark::kMicrosecond);

engine::Routine Forever() {
    for (;;) co_await engine::WaitForNextFrame{};
}

// 1000 routines each resumed once a frame; the time per frame over 1000 is one resume.
void RoutineResume(benchmark::State& state) {
    engine::testing::World world;
    auto& owner = engine::GameObject::Create("Owner").AddComponent<bench::Ticker>();
    for (int i = 0; i < 1000; ++i) owner.StartCoroutine(Forever());
    world.Step();
    for (auto _ : state) world.runtime().Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(RoutineResume)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A scene switch away from a scene of N empty roots; linear in N.
void TeardownOfManyRoots(benchmark::State& state) {
    engine::testing::World world;
    const auto roots = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        world.LoadScene(R"({"objects": []})", "Many");
        for (int i = 0; i < roots; ++i) engine::GameObject::Create("R");
        state.ResumeTiming();
        world.LoadScene(R"({"objects": []})", "Empty");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(TeardownOfManyRoots)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
