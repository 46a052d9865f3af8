#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Service.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;

// The running game's physics: keeps one body per enabled collider in step with its object,
// steps the world in each fixed step, writes rigid bodies back to their transforms and then
// delivers trigger and collision callbacks on the main thread.
class PhysicsService final : public PhysicsBodies {
public:
    // The running runtime's instance (created on first use).
    static PhysicsService& Get();

    bool queriesHitTriggers = true;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    std::vector<BodyId> overlapScratch;      // reused by every sphere overlap
    std::vector<OverlapBody> overlapBodies;  // reused by unordered overlaps

    PhysicsWorld& world() override { return physicsWorld; }
    Collider* ColliderOf(BodyId body) const;
    // Enabled colliders, in the order they entered the world.
    const std::vector<Collider*>& Colliders() const { return colliders; }

    // Brings bodies up to date with transforms and fields; only when a transform changed
    // unless forced. Queries call it first.
    void Sync(bool force = false) override;
    // Brings one collider's body up to date (after its own fields changed).
    void SyncOne(Collider& collider) override;
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);

    // Called by colliders and rigid bodies.
    void Register(Collider& collider) override;
    void Unregister(Collider& collider) override;
    void Refresh(Collider& collider) override;

    ServiceOrder Order() const override { return ServiceOrder::Physics; }
    void OnFixedStep(float dt) override;
    void OnSceneUnloading(Scene& scene) override { unloading = &scene; }
    void OnSceneLoaded(Scene&) override { unloading = nullptr; }

private:
    static BodyKind KindFor(const Collider& collider);
    bool Unchanged(const Collider& collider) const;
    void RecordPlacement(Collider& collider) const;
    void SyncMass(Collider& collider);
    void SyncCollider(Collider& collider);
    void Resync(Collider& collider);
    void Place(Collider& collider);
    void TakeOut(Collider& collider);
    void ApplyIgnores(Collider& collider);
    void WriteBack();
    void Deliver(const std::vector<ContactEvent>& events);

    PhysicsWorld physicsWorld;
    std::vector<Collider*> colliders;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ignoredPairs;
    uint64_t syncedChange = ~uint64_t{0};
    // While a scene is torn down its objects get no exits from each other.
    const Scene* unloading = nullptr;
};

}  // namespace engine
