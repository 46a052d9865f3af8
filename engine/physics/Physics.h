#pragma once

#include <glm/vec3.hpp>
#include <limits>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// A collider an overlap met and where the centre of its shape stands in the world now.
struct ColliderAt {
    Collider* collider = nullptr;
    glm::vec3 centre{0.0f};
};

// Scene queries and settings of the running game's physics world. Queries see the transforms
// as they are now.
class Physics {
public:
    static constexpr uint32_t AllLayers = kAllLayers;
    static constexpr uint32_t DefaultRaycastLayers = kDefaultRaycastLayers;
    static constexpr int IgnoreRaycastLayer = kIgnoreRaycastLayer;

    // The nearest collider the ray meets within maxDistance on the masked layers. Colliders
    // the ray starts inside are not met.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider touching the sphere, by layer (lowest first), then in the order the
    // colliders were made: switching a collider off and on does not move it in the list.
    static std::vector<Collider*> OverlapSphere(
        const glm::vec3& centre, float radius, uint32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into `out` (emptied first), for callers that reuse one list every frame.
    static void OverlapSphere(
        const glm::vec3& centre, float radius, std::vector<Collider*>& out,
        uint32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same colliders into `out` (emptied first) in no particular order, each with its
    // shape's centre: for callers to whom the order means nothing, without a sort, a new
    // list or a lookup per collider.
    static void OverlapSphereAnyOrder(
        const glm::vec3& centre, float radius, std::vector<ColliderAt>& out,
        uint32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Of those, the colliders whose object's pivot may lie inside one of the cones: every
    // one whose pivot does is listed, a few others may be.
    static void OverlapSphereNearPivots(
        const glm::vec3& centre, float radius, const std::vector<PivotCone>& cones,
        std::vector<ColliderAt>& out, uint32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The world-space box around the collider's shape as it now stands; false while the
    // collider is out of the world.
    static bool Bounds(const Collider& collider, glm::vec3& min, glm::vec3& max);
    // Whether a capsule between the two points overlaps a solid collider.
    static bool CheckCapsule(const glm::vec3& start, const glm::vec3& end, float radius,
                             uint32_t layerMask = DefaultRaycastLayers);
    // The two colliders pass through each other and report nothing to each other.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);

    // Whether queries report trigger colliders unless a query says otherwise (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& value);
};

}  // namespace engine
