#include "game/enemy_ai/EnemyRadar.h"

#include <glm/glm.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemy_ai/AIData.h"
#include "game/enemy_ai/RadarReport.h"

namespace Tarvel::Kestra::Enemy {

namespace {

// Every layer but the one reserved for objects that rays ignore.
constexpr uint32_t kSightMask = ~(1u << engine::Physics::IgnoreRaycastLayer);

// Unsigned angle in degrees; 0 when either direction is the zero vector.
float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lengths < 1e-15f) return 0.0f;
    const float cosine = glm::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

// Whether the angle between a and b is strictly below `half` degrees, as AngleBetween tells;
// the arc cosine is taken only near the edge, where the two ways of asking could disagree.
bool WithinAngle(const glm::vec3& a, const glm::vec3& b, float half, float cosHalf) {
    if (half > 180.0f) return true;
    if (!(half > 0.0f)) return false;
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lengths < 1e-15f) return true;  // AngleBetween's 0
    const float cosine = glm::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f);
    if (std::abs(cosine - cosHalf) > 1e-4f) return cosine > cosHalf;
    return glm::degrees(std::acos(cosine)) < half;
}

// Whether the segment from `origin` along the unit `direction` for `length` meets the box.
bool SegmentMeetsBox(const glm::vec3& origin, const glm::vec3& direction, float length,
                     const glm::vec3& min, const glm::vec3& max) {
    float near = 0.0f, far = length;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(direction[axis]) < 1e-8f) {
            if (origin[axis] < min[axis] || origin[axis] > max[axis]) return false;
            continue;
        }
        float t0 = (min[axis] - origin[axis]) / direction[axis];
        float t1 = (max[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    return true;
}

// The pivot of a collider's object. Where the shape sits on the pivot, the overlap has just
// given it, without a walk up the transform chain.
glm::vec3 Pivot(const engine::ColliderAt& found) {
    if (found.collider->center == glm::vec3(0.0f)) return found.centre;
    return found.collider->transform().position();
}

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

}  // namespace

void EnemyRadar::Reflect(engine::Reflector<EnemyRadar>&) {}

RadarReport* EnemyRadar::Behaviour() {
    if (!behaviour) {
        engine::Transform* parent = transform().parent();
        report = parent ? parent->gameObject().GetComponent<RadarReport>() : nullptr;
        behaviour = dynamic_cast<engine::Component*>(report);
    }
    return behaviour ? report : nullptr;
}

RadarReport* EnemyRadar::HeardBy(const engine::GameObject& object) {
    // The one found last is checked by its type, which is cheaper than finding it again.
    if (!listener || object.GetComponent(listener->Type()) != listener.get()) {
        listenerReport = object.GetComponent<RadarReport>();
        listener = dynamic_cast<engine::Component*>(listenerReport);
    }
    return listener ? listenerReport : nullptr;
}

void EnemyRadar::OnEnable() {
    ForgetSightings();
    isClearing = false;
    if (RadarReport* ai = Behaviour()) ai->ReportSeen(false);
}

void EnemyRadar::Start() {
    ForgetSightings();
    engine::Transform* parent = transform().parent();
    engine::Transform* root = parent ? parent->parent() : nullptr;
    if (root) info = root->gameObject().GetComponent<AIData>();
    if (!info)
        engine::Log::Error("EnemyRadar on \"" + gameObject().Path() +
                           "\": no AIData on the agent root (the parent of its parent)");
    else
        targetObject = info->player;
    transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void EnemyRadar::Update() {
    sightRays.clear();
    if (!info) return;
    hearingRadius = info->hearingRadius;
    viewAngle = info->viewAngle;
    sightDistance = info->sightDistance;
    audibilityThreshold = info->audibilityThreshold;
    hearingIsOn = info->canHear;
    drawRays = info->drawRays;
    drawVisionCone = info->drawVisionCone;
    drawHearingRadius = info->drawHearingRadius;
    drawOverlapSphere = info->drawOverlapSphere;

    whatIsInSight(transform(), viewAngle, sightDistance);
    if (RadarReport* ai = Behaviour())
        for (const auto& seen : seenObjects)
            if (targetObject && seen.get() == targetObject.get()) ai->ReportSeen(true);
    if (hearingIsOn) canHear(transform(), audibilityThreshold, hearingRadius);
}

void EnemyRadar::whatIsInSight(engine::Transform& sensor, float fieldOfViewAngle,
                               float viewDistance) {
    // The rays are drawn in no view but a debugging one.
    const bool keepRays = drawRays && raysShown;
    const glm::vec3 origin = sensor.position();
    const float half = fieldOfViewAngle * 0.5f;
    const glm::vec3 forward = sensor.forward();
    // While the clearing is pending only a ray that may meet the target matters: once he is
    // in the list, or when no ray inside the cone can reach his boxes, nothing is cast.
    bool onlyTowardsTarget = false;
    if (isClearing && !keepRays) {
        if (targetSeen) return;
        TargetBounds();
        if (!ConeMayReachTarget(origin, forward, half)) return;
        onlyTowardsTarget = TargetShadows(origin);
    }
    // What the rays can change (whether the target is met, whether the clearing starts) does
    // not depend on the order they are cast in. While the clearing is pending, a candidate
    // whose pivot lies in no shadow of the target gets no ray, so the query leaves it out.
    std::vector<engine::ColliderAt>& colliders = candidates;
    if (onlyTowardsTarget)
        engine::Physics::OverlapSphereNearPivots(origin, viewDistance, shadows, colliders);
    else
        engine::Physics::OverlapSphereAnyOrder(origin, viewDistance, colliders);
    if (colliders.empty()) return;
    const float cosHalf = std::cos(glm::radians(half));
    bool targetBoundsKnown = false;
    bool haveLastRay = false;
    glm::vec3 lastRayDirection{0.0f};
    engine::GameObject* lastRayMet = nullptr;
    for (const engine::ColliderAt& collider : colliders) {
        // The pivot of the collider's object, not the centre of its shape.
        const glm::vec3 direction = NormalizedOrZero(Pivot(collider) - origin);
        if (!WithinAngle(forward, direction, half, cosHalf)) continue;
        if (keepRays) sightRays.emplace_back(origin, origin + direction * sightDistance);
        if (direction == glm::vec3(0.0f)) continue;  // a ray without a direction meets nothing
        if (!targetBoundsKnown) {
            TargetBounds();
            targetBoundsKnown = true;
        }
        // Only two things of a ray ever matter: that it records the player, and that its hit
        // starts the clearing. A ray that cannot reach the player is not cast once the
        // clearing is pending.
        if (isClearing && !MayMeetTarget(origin, direction)) continue;
        // Colliders of one object share a pivot: the same ray again meets the same thing.
        engine::GameObject* met = nullptr;
        if (haveLastRay && direction == lastRayDirection) {
            met = lastRayMet;
        } else {
            met = engine::Physics::Raycast(origin, direction, hit, sightDistance, kSightMask)
                      ? hit.gameObject
                      : nullptr;
            haveLastRay = true;
            lastRayDirection = direction;
            lastRayMet = met;
        }
        if (!met) continue;
        seenObjects.emplace_back(met);
        if (!isClearing) StartCoroutine(clearSeenList());
        if (targetObject && met == targetObject.get()) {
            targetSeen = true;
            if (!keepRays) return;  // the rest of the rays can change nothing
        }
    }
}

bool EnemyRadar::ConeMayReachTarget(const glm::vec3& origin, const glm::vec3& forward,
                                    float half) const {
    if (half > 180.0f || glm::dot(forward, forward) < 1e-12f) return !targetBoxes.empty();
    for (const auto& [min, max] : targetBoxes) {
        // The box's bounding sphere: every ray meeting the box meets it.
        const glm::vec3 toCentre = (min + max) * 0.5f - origin;
        const float radius = glm::length(max - min) * 0.5f;
        const float distance = glm::length(toCentre);
        if (distance <= radius) return true;
        if (distance - radius > sightDistance) continue;
        const float spread = glm::degrees(std::asin(std::min(1.0f, radius / distance)));
        // A small margin keeps rounding on the side of casting.
        if (AngleBetween(forward, toCentre) - spread < half + 0.01f) return true;
    }
    return false;
}

bool EnemyRadar::TargetShadows(const glm::vec3& origin) {
    shadows.clear();
    for (const auto& [min, max] : targetBoxes) {
        const glm::vec3 toCentre = (min + max) * 0.5f - origin;
        // A little wider than the box's bounding sphere, so rounding never loses a ray.
        const float radius = glm::length(max - min) * 0.5f * 1.01f + 0.01f;
        const float distance = glm::length(toCentre);
        if (!(distance > radius * 1.01f)) return false;
        const float sine = radius / distance;
        shadows.push_back({origin, toCentre / distance, sine, std::sqrt(1.0f - sine * sine)});
    }
    return true;
}

bool EnemyRadar::TargetWithin(const glm::vec3& centre, float radius) {
    TargetBounds();
    for (const auto& [min, max] : targetBoxes) {
        const glm::vec3 nearest = glm::clamp(centre, min, max);
        if (glm::dot(nearest - centre, nearest - centre) <= radius * radius * 1.0001f + 1e-6f)
            return true;
    }
    return false;
}

bool EnemyRadar::OwnColliderInWorld(const engine::Transform& sensor) const {
    const auto* own = sensor.gameObject().GetComponent<engine::Collider>();
    return own && own->isTrigger && own->body() != engine::kNoBody;
}

void EnemyRadar::TargetBounds() {
    targetBoxes.clear();
    if (!targetObject) return;
    engine::PhysicsService& physics = engine::PhysicsService::Get();
    physics.Sync();
    targetObject->GetComponents(targetColliders);
    for (const engine::Collider* collider : targetColliders) {
        glm::vec3 min, max;
        if (collider->body() != engine::kNoBody &&
            physics.world().Bounds(collider->body(), min, max))
            targetBoxes.emplace_back(min, max);
    }
}

bool EnemyRadar::MayMeetTarget(const glm::vec3& origin, const glm::vec3& direction) const {
    for (const auto& [min, max] : targetBoxes)
        if (SegmentMeetsBox(origin, direction, sightDistance, min, max)) return true;
    return false;
}

void EnemyRadar::canHear(engine::Transform& sensor, float threshold, float radius) {
    engine::Transform* parent = sensor.parent();
    RadarReport* ai = parent ? HeardBy(parent->gameObject()) : nullptr;
    if (!ai) return;
    // Only the collider listed last decides, and overlaps list by layer: the colliders from the
    // target's layer up hold it, unless there are none, which needs the whole list to tell
    // "nothing heard" from "nothing there". This sensor's own trigger is always there when
    // queries see triggers.
    uint32_t mask = engine::Physics::AllLayers;
    if (targetObject && engine::Physics::queriesHitTriggers() && OwnColliderInWorld(sensor))
        mask = ~0u << targetObject->layer;
    const glm::vec3 centre = sensor.position();
    // Asked from the target's layer up, every answer but the target's own is "not heard": with
    // none of the target's colliders within reach, nothing needs asking.
    if (mask != engine::Physics::AllLayers && !TargetWithin(centre, radius)) {
        ai->ReportHeard(false);
        return;
    }
    std::vector<engine::Collider*>& colliders = heard;
    engine::Physics::OverlapSphere(centre, radius, colliders, mask);
    if (colliders.empty() && mask != engine::Physics::AllLayers) {
        ai->ReportHeard(false);
        return;
    }
    for (engine::Collider* collider : colliders) {
        if (!targetObject || &collider->gameObject() != targetObject.get()) {
            ai->ReportHeard(false);
            continue;
        }
        // Every source of the player counts in turn; the last one decides.
        targetObject->GetComponents(targetSources);
        for (const engine::AudioSource* source : targetSources)
            ai->ReportHeard(source->isPlaying() && source->volume > threshold);
    }
}

void EnemyRadar::ForgetSightings() {
    seenObjects.clear();
    targetSeen = false;
}

engine::Routine EnemyRadar::clearSeenList() {
    isClearing = true;
    co_await engine::WaitForSecondsRealtime{0.5f};
    ForgetSightings();
    isClearing = false;
}

}  // namespace Tarvel::Kestra::Enemy

FACILITY_REGISTER(Tarvel::Kestra::Enemy::EnemyRadar)
