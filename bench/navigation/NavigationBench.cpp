// Navigation costs: building the mesh of a 100 x 100 m floor with 200 obstacles, one path
// query across it, and 100 agents walking it for one frame (backend, and through the runtime).

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/navigation/NavAgentMotion.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationService.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/Testing.h"

using namespace engine;

namespace {

// The fixed seed gives the same obstacles on each call, so the build, path and agent benchmarks
// work on one layout.
NavMeshInput Level() {
    NavMeshInput input;
    // The matrix scales first and moves second. A floor 1 high centred at -0.5 has its top at y =
    // 0, the height at which trips and agents are placed.
    input.AddBox(glm::scale(glm::translate(glm::mat4(1.0f), {0, -0.5f, 0}), {100, 1, 100}));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> place(-48.0f, 48.0f), extent(0.5f, 3.0f);
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 size(extent(random), extent(random) + 1.0f, extent(random));
        // Lifting a box by half its height rests it on the floor: a height of 2 puts the centre at
        // 1. The turn below reuses the position range as radians, and -48 to 48 covers the full
        // circle many times.
        const glm::mat4 at =
            glm::translate(glm::mat4(1.0f), {place(random), size.y * 0.5f, place(random)});
        input.AddBox(glm::scale(glm::rotate(at, place(random), {0, 1, 0}), size));
    }
    return input;
}

// Built on the first call and then shared, so the path and agent benchmarks pay for one build
// between them, outside their timed loops. The static keeps the mesh alive to the end of the
// program, so the returned reference stays valid.
const NavMesh& BuiltLevel() {
    static const std::unique_ptr<NavMesh> mesh = [] {
        auto built = std::make_unique<NavMesh>();
        std::string error;
        built->Build(Level(), NavMeshSettings{}, error);
        return built;
    }();
    return *mesh;
}

void BM_BuildNavMesh(benchmark::State& state) {
    const NavMeshInput input = Level();
    NavMeshSettings settings;
    // Benchmark arguments are whole numbers, so the size comes in hundredths: 25 becomes 0.25.
    settings.cellSize = static_cast<float>(state.range(0)) / 100.0f;
    // One mesh object is rebuilt in each iteration, so the tile counter below describes the last
    // build.
    NavMesh mesh;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(mesh.Build(input, settings, error));
    state.counters["tiles"] = mesh.TileCount();
}
// Cell size in centimetres: 25 is the default for a 0.5 m agent.
BENCHMARK(BM_BuildNavMesh)->Arg(25)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_PathQuery(benchmark::State& state) {
    const NavMesh& mesh = BuiltLevel();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-49.0f, 49.0f);
    // The trips are drawn before timing starts, which keeps the random numbers out of the
    // measurement. The index wraps, so query 257 repeats the first trip.
    std::vector<std::pair<glm::vec3, glm::vec3>> trips;
    for (int i = 0; i < 256; ++i)
        trips.push_back({{place(random), 0, place(random)}, {place(random), 0, place(random)}});
    NavPath path;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const auto& trip = trips[i++ % trips.size()];
        found += mesh.FindPath(trip.first, trip.second, path);
    }
    // The mean of FindPath's results: 1 when each query returned true, 0.5 when half of them did.
    state.counters["found"] = static_cast<double>(found) / state.iterations();
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

void BM_AgentsStep(benchmark::State& state) {
    const NavMesh& mesh = BuiltLevel();
    std::mt19937 random(9);
    std::uniform_real_distribution<float> place(-49.0f, 49.0f);
    std::vector<std::unique_ptr<NavAgentMotion>> agents;
    // Random points can fall where an agent cannot be placed. Such an agent is dropped and another
    // point drawn, so the loop ends only with exactly 100 placed agents.
    while (agents.size() < 100) {
        auto agent = std::make_unique<NavAgentMotion>(mesh);
        if (!agent->Warp({place(random), 0, place(random)})) continue;
        agent->SetDestination({place(random), 0, place(random)});
        agents.push_back(std::move(agent));
    }
    NavAgentParams params;
    params.stoppingDistance = 0.5f;
    for (auto _ : state) {
        for (auto& agent : agents) {
            agent->Step(1.0f / 60.0f, params);
            // Each frame's game code asks how far is left; arrived agents pick a new goal.
            if (agent->RemainingDistance() <= params.stoppingDistance) {
                // Picking the new goal is left out of the time, so the figure covers the steps and
                // the distance queries.
                state.PauseTiming();
                agent->SetDestination({place(random), 0, place(random)});
                state.ResumeTiming();
            }
        }
    }
}
BENCHMARK(BM_AgentsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The same walk through the runtime: 100 NavMeshAgent objects on the level built from
// BoxColliders, one frame per iteration (agents, turning, colliders following them).
void BM_AgentComponentsFrame(benchmark::State& state) {
    testing::World world;
    world.LoadScene(R"({"objects": []})");
    GameObject& floor = GameObject::Create("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {100, 1, 100};
    // Same seed and ranges as Level, but the boxes are not turned: five draws a box instead of
    // six, so from the second box on the two layouts differ. Compare the times with BM_AgentsStep
    // as similar loads, not identical ones.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> place(-48.0f, 48.0f), extent(0.5f, 3.0f);
    for (int i = 0; i < 200; ++i) {
        GameObject& box = GameObject::Create("Obstacle");
        const glm::vec3 size(extent(random), extent(random) + 1.0f, extent(random));
        box.transform().SetPosition({place(random), size.y * 0.5f, place(random)});
        box.AddComponent<BoxCollider>().size = size;
    }
    // Has to come after the boxes and before the walkers: the mesh is made from the colliders
    // present now, and the walkers need it when they are given a destination.
    NavigationService::Get().Rebuild();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        GameObject& walker = GameObject::Create("Walker");
        walker.transform().SetPosition({place(random), 0, place(random)});
        auto& agent = walker.AddComponent<NavMeshAgent>();
        agent.stoppingDistance = 0.5f;
        agent.SetDestination({place(random), 0, place(random)});
        agents.push_back(&agent);
    }
    for (auto _ : state) {
        world.Step(1, 1.0f / 60.0f);
        // Unlike in BM_AgentsStep, the new destinations are chosen inside the timed part, so this
        // figure includes them.
        for (NavMeshAgent* agent : agents)
            if (agent->remainingDistance() <= agent->stoppingDistance)
                agent->SetDestination({place(random), 0, place(random)});
    }
}
BENCHMARK(BM_AgentComponentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
