/*
 * Answers scene queries against the running game's physics world and turns the bodies found back
 * into colliders. A query first calls Sync, so transforms moved since the last one are seen, and
 * only then asks the world. The list overlaps let the world fill scratch buffers kept by the
 * service and copy from those into the caller's list. Settings live in the service, and gravity is
 * passed on to the world as well.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsService.h"

namespace engine {

namespace {

// UseGlobal defers to the service's flag; otherwise only Collide gives true, so Ignore hides
// triggers even while the flag is on.
bool HitTriggers(const PhysicsService& physics, QueryTriggerInteraction triggers) {
    if (triggers == QueryTriggerInteraction::UseGlobal) return physics.queriesHitTriggers;
    return triggers == QueryTriggerInteraction::Collide;
}

void CollidersOf(const PhysicsService& physics, const std::vector<BodyId>& bodies,
                 std::vector<Collider*>& out) {
    out.clear();
    out.reserve(bodies.size());
    // Bodies that lead to no collider are skipped, so the result can be shorter than the list of
    // bodies.
    for (BodyId body : bodies)
        if (Collider* c = physics.ColliderOf(body)) out.push_back(c);
}

void CollidersAt(const std::vector<OverlapBody>& bodies, std::vector<ColliderAt>& out) {
    out.clear();
    // The overlap already returned each body's user pointer, so no lookup by id is needed here.
    for (const OverlapBody& body : bodies)
        if (body.user) out.push_back({static_cast<Collider*>(body.user), body.position});
}

}  // namespace

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsService& physics = PhysicsService::Get();
    physics.Sync();
    RayHit found;
    if (!physics.world().Raycast(origin, direction, maxDistance, layerMask,
                                 HitTriggers(physics, triggers), found))
        return false;
    // The caller's hit is written only once a collider is known, so a miss leaves it as it was.
    Collider* collider = physics.ColliderOf(found.body);
    if (!collider) return false;
    hit.collider = collider;
    hit.gameObject = &collider->gameObject();
    hit.transform = &collider->transform();
    hit.rigidbody = collider->attachedRigidbody();
    hit.point = found.point;
    hit.normal = found.normal;
    hit.distance = found.distance;
    return true;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    // The hit is filled and thrown away; only the answer matters here.
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& centre, float radius,
                                              uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> found;
    OverlapSphere(centre, radius, found, layerMask, triggers);
    return found;
}

void Physics::OverlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& out,
                            uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsService& physics = PhysicsService::Get();
    physics.Sync();
    // The scratch list belongs to the service and is reused by the next query, so its contents
    // must be copied out before this returns.
    physics.world().OverlapSphere(centre, radius, layerMask, HitTriggers(physics, triggers),
                                  physics.overlapScratch);
    CollidersOf(physics, physics.overlapScratch, out);
}

void Physics::OverlapSphereAnyOrder(const glm::vec3& centre, float radius,
                                    std::vector<ColliderAt>& out, uint32_t layerMask,
                                    QueryTriggerInteraction triggers) {
    PhysicsService& physics = PhysicsService::Get();
    physics.Sync();
    physics.world().OverlapSphereAnyOrder(centre, radius, layerMask, HitTriggers(physics, triggers),
                                          physics.overlapBodies);
    CollidersAt(physics.overlapBodies, out);
}

void Physics::OverlapSphereNearPivots(const glm::vec3& centre, float radius,
                                      const std::vector<PivotCone>& cones,
                                      std::vector<ColliderAt>& out, uint32_t layerMask,
                                      QueryTriggerInteraction triggers) {
    PhysicsService& physics = PhysicsService::Get();
    physics.Sync();
    physics.world().OverlapSphereNearPivots(centre, radius, cones, layerMask,
                                            HitTriggers(physics, triggers), physics.overlapBodies);
    CollidersAt(physics.overlapBodies, out);
}

bool Physics::Bounds(const Collider& collider, glm::vec3& min, glm::vec3& max) {
    PhysicsService& physics = PhysicsService::Get();
    physics.Sync();
    // The id is read after Sync, because syncing can place this collider or take it out of the
    // world.
    return collider.body() != kNoBody && physics.world().Bounds(collider.body(), min, max);
}

bool Physics::CheckCapsule(const glm::vec3& start, const glm::vec3& end, float radius,
                           uint32_t layerMask) {
    PhysicsService& physics = PhysicsService::Get();
    physics.Sync();
    return physics.world().CheckCapsule(start, end, radius, layerMask);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    // No Sync is needed: the pair is remembered by collider and applied again whenever either one
    // gets a new body.
    PhysicsService::Get().IgnoreCollision(a, b, ignore);
}

bool Physics::queriesHitTriggers() {
    return PhysicsService::Get().queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool value) {
    PhysicsService::Get().queriesHitTriggers = value;
}

glm::vec3 Physics::gravity() {
    PhysicsService& physics = PhysicsService::Get();
    return physics.gravity;
}

void Physics::SetGravity(const glm::vec3& value) {
    // A value with an infinite or NaN component is dropped whole and the old gravity stays, since
    // NaN spreads through any sum it enters.
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) return;
    PhysicsService& physics = PhysicsService::Get();
    // Both copies must change together: gravity() reads the service's one, while the world is
    // given its own.
    physics.gravity = value;
    physics.world().SetGravity(value);
}

}  // namespace engine
