// Enemies in a level of 500 boxes. Perception/N: one frame of sight and hearing of N enemies
// through their sensors; PlainPerception/N: the same rules made directly in Bullet, two
// contactTests and a rayTest per candidate; Level/N: one whole frame of the level with N
// enemies (behaviour, sensors, agents, physics). "per_enemy" is the time per enemy.
// MonsterLevel/N: the frame with the story monster chasing the player beside N enemies;
// Bullets/N: the frame with N of the player's bullets in flight (60 is a second of firing).

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <random>
#include <string>
#include <vector>

#include "bench/bullet_baseline/PlainBullet.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/Testing.h"
#include "game/combat/PlayerBullet.h"
#include "game/enemy_ai/AIData.h"
#include "game/enemy_ai/EnemyAI.h"
#include "game/enemy_ai/EnemyRadar.h"

using namespace engine;
using Tarvel::Kestra::Enemy::AIData;
using Tarvel::Kestra::Enemy::EnemyRadar;

namespace {

constexpr int kBoxes = 500;

// A 100 x 100 m level: a floor and 499 crates, walls and pillars at seeded places, the player
// in the middle and N enemies around him.
struct EnemyLevel {
    testing::World world;
    std::vector<EnemyRadar*> radars;
    GameObject* player = nullptr;

    // `extra`: more objects for the scene, each preceded by a comma.
    explicit EnemyLevel(int enemies, const std::string& extra = "") {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(-50.0f, 50.0f), extent(0.5f, 4.0f),
            near(-14.0f, 14.0f), turn(0.0f, 360.0f);
        std::string objects =
            R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]})";
        for (int i = 1; i < kBoxes; ++i) {
            const float sx = extent(random), sy = extent(random), sz = extent(random);
            objects += R"(, {"name": "Box", "position": [)" + std::to_string(place(random)) + ", " +
                       std::to_string(sy * 0.5f) + ", " + std::to_string(place(random)) +
                       R"(], "components": [{"type": "BoxCollider", "size": [)" +
                       std::to_string(sx) + ", " + std::to_string(sy) + ", " + std::to_string(sz) +
                       "]}]}";
        }
        objects += R"(, {"name": "Player", "layer": 8, "components": [
            {"type": "BoxCollider", "size": [0.8, 1.8, 0.8], "center": [0, 0.9, 0]},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "AudioSource", "loop": true, "playOnAwake": false, "volume": 0.6},
            {"type": "Tarvel.Kestra.HealthAndDamage.PlayerHealthManager"}]})";
        for (int i = 0; i < enemies; ++i)
            objects += R"(, {"name": "Agent", "position": [)" + std::to_string(near(random)) +
                       ", 0, " + std::to_string(near(random)) +
                       R"(], "components": [{"type": "Tarvel.Kestra.Enemy.AIData"}],
                "children": [{"name": "Enemy", "layer": 2, "rotation": [0, )" +
                       std::to_string(turn(random)) +
                       R"(, 0], "components": [{"type": "Tarvel.Kestra.Enemy.EnemyAI"}]}]})";
        world.LoadScene(R"({"objects": [)" + objects + extra + "]}");
        player = world.Find("Player");
        auto* voice = player->GetComponent<AudioSource>();
        voice->clip =
            std::make_shared<AudioClip>("steps", 8000, 1, std::vector<float>(800000, 0.1f));
        voice->Play();
        world.Step(2);
        for (GameObject* o : FindObjectsOfTypeObjects())
            if (auto* radar = o->GetComponent<EnemyRadar>()) radars.push_back(radar);
    }

    static std::vector<GameObject*> FindObjectsOfTypeObjects() {
        std::vector<GameObject*> found;
        Runtime::Current().ForEachObject([&](GameObject& o) { found.push_back(&o); }, false);
        return found;
    }
};

void PerEnemy(benchmark::State& state, int enemies) {
    state.counters["per_enemy"] = benchmark::Counter(
        enemies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every 64 frames the level runs a real frame (untimed), so the sensors' seen lists are
// cleared as in the game.
template <typename F>
void Frames(benchmark::State& state, EnemyLevel& level, F frame) {
    int count = 0;
    for (auto _ : state) {
        frame();
        if (++count % 64 == 0) {
            state.PauseTiming();
            level.world.Step(1, 0.6f);
            state.ResumeTiming();
        }
    }
}

void BM_Perception(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EnemyLevel level(n);
    Frames(state, level, [&] {
        for (EnemyRadar* radar : level.radars) {
            radar->whatIsInSight(radar->transform(), 90.0f, 12.0f);
            radar->canHear(radar->transform(), 0.35f, 15.0f);
        }
    });
    PerEnemy(state, n);
}
BENCHMARK(BM_Perception)->Name("Perception")->Arg(1)->Arg(10)->Arg(50)->Arg(200);

// The same rules straight on Bullet: contactTest for each sphere, rayTest per candidate.
struct PlainSensor {
    btCollisionWorld& world;
    std::vector<const btCollisionObject*> found;
    std::vector<const btCollisionObject*> seen;

    explicit PlainSensor(btCollisionWorld& w) : world(w) {}

    void Overlap(const btVector3& centre, float radius) {
        bench::PlainOverlapSphere(world, centre, radius, found);
    }

    bool Sense(const btVector3& origin, const btVector3& forward, const btCollisionObject* target) {
        Overlap(origin, 12.0f);
        for (const btCollisionObject* candidate : found) {
            btVector3 direction = candidate->getWorldTransform().getOrigin() - origin;
            if (direction.length2() < 1e-10f) continue;
            direction.normalize();
            if (!(glm::degrees(forward.angle(direction)) < 45.0f)) continue;
            if (const btCollisionObject* hit =
                    bench::PlainRay(world, origin, origin + direction * 12.0f))
                seen.push_back(hit);
        }
        bool heard = false;
        Overlap(origin, 15.0f);
        for (const btCollisionObject* other : found) heard = other == target;
        return heard;
    }
};

void BM_PlainPerception(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EnemyLevel level(n);
    btCollisionWorld& bullet = PhysicsService::Get().world().Bullet();
    const Collider* playerCollider = level.player->GetComponent<Collider>();
    const btCollisionObject* target = nullptr;
    for (int i = 0; i < bullet.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = bullet.getCollisionObjectArray()[i];
        const glm::vec3 at = PhysicsService::Get().world().Position(playerCollider->body());
        if ((o->getWorldTransform().getOrigin() - btVector3(at.x, at.y, at.z)).length2() < 1e-6f)
            target = o;
    }
    PlainSensor sensor(bullet);
    std::vector<std::pair<btVector3, btVector3>> poses;
    for (EnemyRadar* radar : level.radars) {
        const glm::vec3 p = radar->transform().position(), f = radar->transform().forward();
        poses.emplace_back(btVector3(p.x, p.y, p.z), btVector3(f.x, f.y, f.z));
    }
    size_t heard = 0;
    Frames(state, level, [&] {
        for (const auto& [origin, forward] : poses) heard += sensor.Sense(origin, forward, target);
        sensor.seen.clear();
    });
    benchmark::DoNotOptimize(heard);
    PerEnemy(state, n);
}
BENCHMARK(BM_PlainPerception)->Name("PlainPerception")->Arg(1)->Arg(10)->Arg(50)->Arg(200);

// One whole frame: behaviours, sensors, agents and physics.
void BM_Level(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EnemyLevel level(n);
    for (auto _ : state) level.world.Step(1, 1.0f / 60.0f);
    PerEnemy(state, n);
}
BENCHMARK(BM_Level)->Name("Level")->Arg(1)->Arg(10)->Arg(20)->Arg(50)->Arg(200);

// The story monster 10 m from the player with two patrol points, its body an "enemy" trigger
// on a kinematic body: it chases at once.
void BM_MonsterLevel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EnemyLevel level(
        n, R"(, {"name": "P0", "position": [-20, 0, -20]}, {"name": "P1", "position": [20, 0, -20]},
        {"name": "Monster", "position": [0, 0, 10], "components": [
            {"type": "NavMeshAgent", "speed": 3},
            {"type": "EnemyAI", "playerTarget": "Player", "patrolTarget": ["P0", "P1"], "targeFind": 30}],
         "children": [{"name": "Body", "tag": "enemy", "layer": 2, "position": [0, 1, 0], "components": [
            {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.5, "height": 1.8},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]}]})");
    for (auto _ : state) level.world.Step(1, 1.0f / 60.0f);
}
BENCHMARK(BM_MonsterLevel)->Name("MonsterLevel")->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

// N bullets leave the player in a fan at 100 m/s and fly into the crates; every 30 frames (half
// their flight across the level) they are replaced, untimed.
void BM_Bullets(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EnemyLevel level(0);
    std::vector<Ref<GameObject>> bullets;
    const auto fire = [&] {
        for (const Ref<GameObject>& b : bullets)
            if (b) Destroy(*b);
        level.world.Step(1, 1e-4f);
        bullets.clear();
        for (int i = 0; i < n; ++i) {
            GameObject& bullet = GameObject::Create("Bullet");
            bullet.layer = 2;
            const float angle =
                glm::radians(360.0f * static_cast<float>(i) / static_cast<float>(n));
            const glm::vec3 heading(std::sin(angle), 0.0f, std::cos(angle));
            bullet.transform().SetPosition(glm::vec3(0, 1.2f, 0) + heading);
            bullet.AddComponent<SphereCollider>().radius = 0.1f;
            auto& body = bullet.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.SetVelocity(heading * 100.0f);
            bullet.AddComponent<Tarvel::Kestra::HealthAndDamage::PlayerBullet>().enemyTag =
                "EnemyBody";
            bullets.emplace_back(&bullet);
        }
    };
    fire();
    int frame = 0;
    for (auto _ : state) {
        level.world.Step(1, 1.0f / 60.0f);
        if (++frame % 30 == 0) {
            state.PauseTiming();
            fire();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Bullets)->Name("Bullets")->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
