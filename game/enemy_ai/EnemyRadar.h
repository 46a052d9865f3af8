#pragma once

#include <glm/vec3.hpp>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"

namespace engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace engine

namespace Tarvel::Kestra::Enemy {

class AIData;
class RadarReport;

// The sight and hearing of one enemy, on the "EnemyRadar" object its behaviour makes below
// itself. Each frame it looks for the player in a vision cone, confirms each candidate with a
// ray, and listens for the player's playing sounds; it reports through the behaviour's
// RadarReport, which sets its playerDetected (seen) and isSeeking (heard). Its tuning is re-read
// from the agent's AIData every frame.
class EnemyRadar : public engine::Component {
    FACILITY_COMPONENT(EnemyRadar, engine::Component)

public:
    // Rays to every collider within viewDistance whose pivot lies strictly inside the cone of
    // fieldOfViewAngle degrees around the forward direction of `transform`; each ray records
    // the first object it meets, so a wall in front of the player is recorded instead of him.
    void whatIsInSight(engine::Transform& transform, float fieldOfViewAngle, float viewDistance);
    // Rewrites the behaviour's isSeeking once per collider within hearingRadius, in the
    // overlap's order: the value written for the last one stands.
    void canHear(engine::Transform& transform, float audibilityThreshold, float hearingRadius);

    // What the debug overlay draws: this frame's sight rays (start, end), kept only while
    // drawRays is set and a debug view shows them.
    const std::vector<std::pair<glm::vec3, glm::vec3>>& SightRays() const { return sightRays; }
    // Whether a debug view shows the sight rays. Unseen, the sight test casts only the rays
    // that can change what it finds.
    void ShowRays(bool shown) { raysShown = shown; }
    bool IsClearing() const { return isClearing; }

private:
    // Empties the seen list and clears the behaviour's playerDetected.
    void OnEnable() override;
    void Start() override;
    void Update() override;
    // Forgets every sighting half a second of real time after the first one it follows.
    engine::Routine clearSeenList();
    void ForgetSightings();
    // The report of the behaviour on the parent object, kept while that behaviour lives.
    RadarReport* Behaviour();
    // The report of the first behaviour on `object`, looked up each time it is asked.
    RadarReport* HeardBy(const engine::GameObject& object);
    // The boxes around the target's colliders, for this frame's rays.
    void TargetBounds();
    bool MayMeetTarget(const glm::vec3& origin, const glm::vec3& direction) const;
    // Whether any ray of sightDistance inside the strict cone of `half` degrees around
    // `forward` may meet one of the target's boxes (false only when none can).
    bool ConeMayReachTarget(const glm::vec3& origin, const glm::vec3& forward, float half) const;
    // The cones of directions from `origin` that may meet one of the target's boxes, into
    // shadows; false when the origin is too near a box for a cone.
    bool TargetShadows(const glm::vec3& origin);
    // Whether a box around one of the target's colliders comes within `radius` of `centre`.
    bool TargetWithin(const glm::vec3& centre, float radius);
    bool OwnColliderInWorld(const engine::Transform& sensor) const;

    engine::Ref<AIData> info;
    engine::Ref<engine::GameObject> targetObject;
    engine::Ref<engine::Component> behaviour;
    RadarReport* report = nullptr;            // the behaviour, as it is told
    engine::Ref<engine::Component> listener;  // the behaviour the last hearing test found
    RadarReport* listenerReport = nullptr;
    // What the rays met, duplicates allowed: every ray that could meet the target, and the
    // first hit that starts the clearing.
    std::vector<engine::Ref<engine::GameObject>> seenObjects;
    bool targetSeen = false;  // the target is in seenObjects
    engine::RaycastHit hit;
    bool isClearing = false;
    std::vector<engine::ColliderAt> candidates;  // reused by each sight test
    std::vector<engine::Collider*> heard;        // reused by each hearing test

    float hearingRadius = 0;
    float audibilityThreshold = 0;
    float viewAngle = 0;
    float sightDistance = 0;
    bool hearingIsOn = false;
    bool drawRays = false;
    bool raysShown = false;
    bool drawVisionCone = false;
    bool drawHearingRadius = false;
    bool drawOverlapSphere = false;

    std::vector<std::pair<glm::vec3, glm::vec3>> sightRays;
    std::vector<std::pair<glm::vec3, glm::vec3>> targetBoxes;
    std::vector<engine::PivotCone> shadows;
    // Reused lists of the target's parts, so a frame allocates nothing.
    std::vector<engine::Collider*> targetColliders;
    std::vector<engine::AudioSource*> targetSources;
};

}  // namespace Tarvel::Kestra::Enemy
