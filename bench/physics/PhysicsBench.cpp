// Query costs in a level of 500 boxes, through the runtime's Physics calls, through the
// backend, and made directly in Bullet on the same world (the "ratio" counter is ours over
// Bullet's; it must stay below 1.3).

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <glm/geometric.hpp>
#include <memory>
#include <random>
#include <vector>

#include "bench/bullet_baseline/PlainBullet.h"
#include "engine/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/Testing.h"

using namespace engine;

namespace {

// Includes the floor, which is why the level has 499 other boxes.
constexpr int kBoxes = 500;
constexpr int kProbes = 1024;

struct BoxSpec {
    glm::vec3 position, size;
};

// A 100 x 100 m level: a floor and 499 crates, walls and pillars at seeded places.
std::vector<BoxSpec> Level() {
    // The fixed seed makes each call return the same boxes, so the runtime scene and the bare
    // backend are measured on equal levels.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-50.0f, 50.0f), extent(0.5f, 4.0f);
    // The floor goes in first and counts towards kBoxes. Its top is at y = 0, and each later box
    // is lifted by half its own height to stand on it.
    std::vector<BoxSpec> boxes{{{0, -0.5f, 0}, {100, 1, 100}}};
    while (boxes.size() < kBoxes) {
        const glm::vec3 size(extent(random), extent(random), extent(random));
        boxes.push_back({{place(random), size.y * 0.5f, place(random)}, size});
    }
    return boxes;
}

struct Probe {
    glm::vec3 origin, direction;
};

// Seeded as well, so each caller gets the same 1024 probes in the same order and the layers answer
// identical queries. Scaling the vertical part by 0.3 keeps most rays close to level, as sight
// lines in a building would be.
std::vector<Probe> Probes() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-50.0f, 50.0f), height(0.2f, 2.5f),
        unit(-1.0f, 1.0f);
    std::vector<Probe> probes;
    while (probes.size() < kProbes) {
        glm::vec3 d(unit(random), unit(random) * 0.3f, unit(random));
        // A very short vector has no dependable direction, and normalizing a zero one would divide
        // by zero, so it is drawn again.
        if (glm::length(d) < 0.1f) continue;
        probes.push_back({{place(random), height(random), place(random)}, glm::normalize(d)});
    }
    return probes;
}

// A runtime scene holding the level as BoxColliders.
struct SceneLevel {
    testing::World world;
    SceneLevel() {
        world.LoadScene(R"({"objects": []})");
        for (const BoxSpec& b : Level()) {
            GameObject& object = GameObject::Create("Box");
            object.transform().SetPosition(b.position);
            object.AddComponent<BoxCollider>().size = b.size;
        }
        // One step before any timing, so the new colliders are already up to date in the physics
        // world. Otherwise the first query would carry that cost.
        world.Step(1, 0.02f);
    }
};

// The same boxes put straight into a PhysicsWorld, without game objects or components. Comparing a
// query here with the same query on SceneLevel shows what the runtime adds.
struct BackendLevel {
    PhysicsWorld physics;
    BackendLevel() {
        for (const BoxSpec& b : Level()) {
            BodyDesc desc;
            desc.shape.kind = PhysicsShape::Kind::Box;
            // The backend takes half sizes where BoxCollider takes full ones: the floor's 100 x 1
            // x 100 becomes 50 x 0.5 x 50.
            desc.shape.halfExtents = b.size * 0.5f;
            desc.position = b.position;
            physics.Add(desc);
        }
        physics.Step(0.02f);
    }
};

btVector3 Bt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

// Bullet's own nearest-hit ray over the same world, as a game would call it without us.
bool BulletRay(btCollisionWorld& world, const Probe& p, float length) {
    // This ray is given by its two end points rather than a direction and a length. The probe's
    // direction has length 1, so the end lies exactly `length` away.
    return bench::PlainRay(world, Bt(p.origin), Bt(p.origin + p.direction * length)) != nullptr;
}

// `found` belongs to the caller, who passes the same vector again so its memory can be reused
// between calls.
size_t BulletOverlap(btCollisionWorld& world, const glm::vec3& centre, float radius,
                     std::vector<const btCollisionObject*>& found) {
    return bench::PlainOverlapSphere(world, Bt(centre), radius, found);
}

// Nanoseconds per call of `query` over the probes, measured outside the benchmark loop.
template <typename F>
double NanosPerCall(F&& query) {
    // Walks all probes 20 times, 20 x 1024 = 20480 calls, and returns the mean. The results are
    // summed into a sink handed to DoNotOptimize, since the compiler could otherwise drop calls
    // whose result is unused.
    const std::vector<Probe> probes = Probes();
    const int rounds = 20;
    const auto start = std::chrono::steady_clock::now();
    size_t sink = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Probe& p : probes) sink += query(p);
    benchmark::DoNotOptimize(sink);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / (rounds * probes.size());
}

// The loop gives the benchmark's own time. The ratio is measured after it, where the library's
// clock no longer counts, with both sides run back to back on the same world and probes. The ray
// length of 3 matches the backend and Bullet versions below, so the three can be compared.
void BM_RaycastPhysics(benchmark::State& state) {
    SceneLevel level;
    PhysicsService& service = PhysicsService::Get();
    const std::vector<Probe> probes = Probes();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Probe& p = probes[i++ % probes.size()];
        RaycastHit hit;
        hits += Physics::Raycast(p.origin, p.direction, hit, 3.0f);
    }
    benchmark::DoNotOptimize(hits);
    const double ours = NanosPerCall([](const Probe& p) {
        RaycastHit hit;
        return Physics::Raycast(p.origin, p.direction, hit, 3.0f) ? 1 : 0;
    });
    const double bullet = NanosPerCall(
        [&](const Probe& p) { return BulletRay(service.world().Bullet(), p, 3.0f) ? 1 : 0; });
    // Above 1 the runtime's call is the slower one: 120 ns against Bullet's 100 ns gives 1.2.
    state.counters["ratio"] = ours / bullet;
    state.counters["bullet_ns"] = bullet;
}
BENCHMARK(BM_RaycastPhysics);

void BM_RaycastBackend(benchmark::State& state) {
    BackendLevel level;
    const std::vector<Probe> probes = Probes();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Probe& p = probes[i++ % probes.size()];
        RayHit hit;
        hits +=
            level.physics.Raycast(p.origin, p.direction, 3.0f, kDefaultRaycastLayers, true, hit);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastBackend);

// The lowest of the three ray layers: the backend's world is only used to fill Bullet, and the ray
// then goes past the backend's own Raycast.
void BM_RaycastBullet(benchmark::State& state) {
    BackendLevel level;
    const std::vector<Probe> probes = Probes();
    size_t i = 0, hits = 0;
    for (auto _ : state) hits += BulletRay(level.physics.Bullet(), probes[i++ % probes.size()], 3);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastBullet);

void BM_OverlapSpherePhysics(benchmark::State& state) {
    SceneLevel level;
    PhysicsService& service = PhysicsService::Get();
    const std::vector<Probe> probes = Probes();
    size_t i = 0, found = 0;
    for (auto _ : state)
        found += Physics::OverlapSphere(probes[i++ % probes.size()].origin, 12.0f).size();
    benchmark::DoNotOptimize(found);
    // The mean number of colliders per query. The time grows with it, so check that it is
    // unchanged before comparing two runs.
    state.counters["colliders"] = static_cast<double>(found) / state.iterations();
    const double ours =
        NanosPerCall([](const Probe& p) { return Physics::OverlapSphere(p.origin, 12.0f).size(); });
    // Shared by all the Bullet calls, so that side does not have to allocate a new vector for each
    // query.
    std::vector<const btCollisionObject*> scratch;
    const double bullet = NanosPerCall([&](const Probe& p) {
        return BulletOverlap(service.world().Bullet(), p.origin, 12.0f, scratch);
    });
    state.counters["ratio"] = ours / bullet;
    state.counters["bullet_ns"] = bullet;
}
BENCHMARK(BM_OverlapSpherePhysics);

void BM_OverlapSphereBackend(benchmark::State& state) {
    BackendLevel level;
    const std::vector<Probe> probes = Probes();
    std::vector<BodyId> out;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        level.physics.OverlapSphere(probes[i++ % probes.size()].origin, 12.0f, kAllLayers, true,
                                    out);
        found += out.size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapSphereBackend);

void BM_OverlapSphereBullet(benchmark::State& state) {
    BackendLevel level;
    const std::vector<Probe> probes = Probes();
    std::vector<const btCollisionObject*> out;
    size_t i = 0, found = 0;
    for (auto _ : state)
        found +=
            BulletOverlap(level.physics.Bullet(), probes[i++ % probes.size()].origin, 12.0f, out);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapSphereBullet);

// One fixed step of the level with 50 falling crates and the pair bookkeeping.
void BM_FixedStep(benchmark::State& state) {
    // The crates are added once and never reset, so the steps differ: the early ones have them
    // falling, later ones have them among the boxes. The result is a mean over the whole run and
    // shifts with the number of iterations.
    BackendLevel level;
    for (int i = 0; i < 50; ++i) {
        BodyDesc desc;
        desc.shape.kind = PhysicsShape::Kind::Box;
        desc.shape.halfExtents = glm::vec3(0.3f);
        desc.kind = BodyKind::Dynamic;
        // Five rows of ten, 3 apart, each crate 0.1 higher than the one before. Crate 23 starts at
        // x = 3 * 3 - 15 = -6, y = 12.3, z = 2 * 3 = 6; the integer division picks the row. The
        // crates are 0.6 wide, so none touch at the start.
        desc.position = {static_cast<float>(i % 10) * 3.0f - 15.0f, 10.0f + i * 0.1f,
                         static_cast<float>(i / 10) * 3.0f};
        level.physics.Add(desc);
    }
    for (auto _ : state) {
        level.physics.Step(0.02f);
        // Taken after each step, so collecting the events is part of the measured time.
        benchmark::DoNotOptimize(level.physics.TakeEvents());
    }
}
BENCHMARK(BM_FixedStep);

}  // namespace

namespace {

// A frame of the runtime with the 500-box level: sync of every collider, the step, callbacks.
void BM_SceneFrame(benchmark::State& state) {
    // No box has a Rigidbody and nothing is moved, so this is the cost of a level at rest.
    SceneLevel level;
    for (auto _ : state) level.world.Step(1, 0.02f);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

// A ray right after something moved: the query first brings all 500 colliders up to date.
void BM_RaycastAfterAMove(benchmark::State& state) {
    SceneLevel level;
    GameObject& mover = GameObject::Create("Mover");
    const std::vector<Probe> probes = Probes();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // x runs through 0 to 6 and starts over, so it differs from the previous iteration's value
        // and the object really moves. The mover has no collider of its own: the cost comes from
        // the level's colliders.
        mover.transform().SetPosition({static_cast<float>(i % 7), 0, 0});
        const Probe& p = probes[i++ % probes.size()];
        hits += Physics::Raycast(p.origin, p.direction, 3.0f);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastAfterAMove)->Unit(benchmark::kMicrosecond);

}  // namespace
