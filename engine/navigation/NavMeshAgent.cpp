/*
 * Keeps a game object walking on the navigation mesh by driving a NavAgentMotion and copying its
 * position, raised by baseOffset, into the transform. EnsureOnMesh creates that motion on demand
 * and replaces it when the service's revision changes, so Tick, SetDestination and Warp go through
 * it before they use the motion. The transform can also be moved from outside: placedAt holds the
 * last position the agent accepted or wrote, and a difference from it makes the agent start again
 * from the new place. The requested target is stored apart from the motion, so it outlives a
 * replaced one.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Transform.h"
#include "engine/navigation/NavAgentMotion.h"
#include "engine/navigation/NavigationService.h"

namespace engine {

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string Describe(const glm::vec3& v) {
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return text.str();
}

}  // namespace

void NavMeshAgent::Reflect(Reflector<NavMeshAgent>& r) {
    r.Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("isStopped", &NavMeshAgent::isStopped);
}

NavMeshAgent::NavMeshAgent() = default;
// Defined where NavAgentMotion is a complete type, which destroying the owned motion needs.
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::OnEnable() {
    NavigationService::Get().Register(*this, *this);
}

void NavMeshAgent::OnDisable() {
    NavigationService::Get().Unregister(*this);
    // Re-enabled later, the agent starts from wherever its object is then.
    motion.reset();
}

bool NavMeshAgent::EnsureOnMesh() const {
    NavigationService& navigation = NavigationService::Get();
    const NavMesh& mesh = navigation.Mesh();
    if (!motion || meshRevision != navigation.Revision()) {
        motion = std::make_unique<NavAgentMotion>(mesh);
        meshRevision = navigation.Revision();
    }
    const glm::vec3 at = transform().position();
    // The motion works at floor level: with baseOffset 1, an object at height 3 is looked up at
    // height 2.
    const glm::vec3 feet = at - glm::vec3(0.0f, baseOffset, 0.0f);
    // Placed by code since the last frame: start from there.
    const bool moved = glm::distance(at, placedAt) > 1e-4f;
    if (motion->IsOnMesh() && !moved) return true;
    if (!Finite(at)) {
        if (!warnedOffMesh)
            Log::Warning("NavMeshAgent on '" + gameObject().Path() +
                         "': position is not a number; the agent stays as it was");
        warnedOffMesh = true;
        // An agent already on the mesh carries on, and Tick then overwrites the bad position with
        // the motion's own.
        return motion->IsOnMesh();
    }
    if (!motion->Warp(feet)) {
        if (!warnedOffMesh)
            Log::Warning("NavMeshAgent on '" + gameObject().Path() + "': " + Describe(at) +
                         " is not on the navigation mesh");
        warnedOffMesh = true;
        return false;
    }
    // Both warnings share this flag, so a later failure is reported again only after a successful
    // placement.
    warnedOffMesh = false;
    placedAt = at;
    return true;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!Finite(target)) {
        Log::Warning("NavMeshAgent on '" + gameObject().Path() +
                     "': destination is not a number; the path is kept");
        return false;
    }
    if (!isActiveAndEnabled()) {
        // Once per agent: callers set a destination every frame.
        if (!warnedDisabled)
            Log::Warning("NavMeshAgent on '" + gameObject().Path() +
                         "': a destination for a disabled agent is ignored");
        warnedDisabled = true;
        return false;
    }
    if (!EnsureOnMesh()) return false;
    // Kept so that a refused target can be undone: the request must go on matching the path that
    // was kept, since Tick plans from it after a rebuild.
    const bool wasRequested = hasRequest;
    const glm::vec3 previous = requested;
    requested = target;
    hasRequest = true;
    if (motion->SetDestination(target)) {
        warnedFarTarget = false;
        return true;
    }
    // Once until a destination is reached again: a chase re-aims every frame.
    if (!warnedFarTarget)
        Log::Warning("NavMeshAgent on '" + gameObject().Path() + "': destination " +
                     Describe(target) + " is not near the navigation mesh; the path is kept");
    warnedFarTarget = true;
    hasRequest = wasRequested;
    requested = previous;
    return false;
}

glm::vec3 NavMeshAgent::destination() const {
    if (motion && motion->HasPath()) return motion->Destination() + glm::vec3(0, baseOffset, 0);
    return transform().position();
}

void NavMeshAgent::ResetPath() {
    // Without this, Tick could plan the dropped destination again on a new mesh.
    hasRequest = false;
    if (motion) motion->ResetPath();
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!Finite(position)) {
        Log::Warning("NavMeshAgent on '" + gameObject().Path() +
                     "': warp target is not a number; the agent stays as it was");
        return false;
    }
    // Must come first, as EnsureOnMesh reads the position from the transform. If no mesh is near,
    // the object stays at the requested position.
    transform().SetPosition(position);
    if (!EnsureOnMesh()) return false;
    const glm::vec3 onMesh = motion->Position() + glm::vec3(0.0f, baseOffset, 0.0f);
    transform().SetPosition(onMesh);
    placedAt = onMesh;
    return true;
}

float NavMeshAgent::remainingDistance() const {
    // Zero also stands for having no motion, so it does not prove arrival by itself.
    return motion ? motion->RemainingDistance() : 0.0f;
}

bool NavMeshAgent::hasPath() const {
    return motion && motion->HasPath();
}

bool NavMeshAgent::isOnNavMesh() const {
    return motion && motion->IsOnMesh();
}

glm::vec3 NavMeshAgent::velocity() const {
    return motion ? motion->Velocity() : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::steeringTarget() const {
    return motion ? motion->SteeringTarget() + glm::vec3(0, baseOffset, 0) : transform().position();
}

void NavMeshAgent::Tick(float dt) {
    // Read before EnsureOnMesh updates meshRevision. Zero when there is no motion, so a request
    // that survived a disable is planned again too.
    const uint64_t before = motion ? meshRevision : 0;
    if (!EnsureOnMesh()) return;
    // The mesh was rebuilt under the agent: plan the asked-for destination again.
    if (meshRevision != before && hasRequest && !motion->HasPath())
        motion->SetDestination(requested);
    NavAgentParams params;
    // Stopping only zeroes the speed; the request stays for when isStopped is cleared.
    params.speed = isStopped ? 0.0f : speed;
    params.acceleration = acceleration;
    params.stoppingDistance = stoppingDistance;
    params.autoBraking = autoBraking;
    motion->Step(dt, params);
    const glm::vec3 at = motion->Position() + glm::vec3(0.0f, baseOffset, 0.0f);
    transform().SetPosition(at);
    // Otherwise the next EnsureOnMesh would take this step for an outside move and warp.
    placedAt = at;
    if (updateRotation) Turn(motion->Velocity(), dt);
}

// Turns about the vertical axis towards the heading, at most angularSpeed degrees per second.
void NavMeshAgent::Turn(const glm::vec3& heading, float dt) {
    // Below a horizontal speed of 0.0001 the facing is kept; a zero heading would give angle 0 and
    // turn the agent towards +Z.
    if (heading.x * heading.x + heading.z * heading.z < 1e-8f) return;
    const float wanted = std::atan2(heading.x, heading.z);
    const glm::vec3 forward = transform().forward();
    const float current = std::atan2(forward.x, forward.z);
    // Wrapped to the shorter way round: from 170 to -170 degrees gives -340, which becomes 20.
    float delta = wanted - current;
    while (delta > glm::pi<float>()) delta -= 2.0f * glm::pi<float>();
    while (delta < -glm::pi<float>()) delta += 2.0f * glm::pi<float>();
    // At 120 degrees per second and a dt of 0.5, the turn is at most 60 degrees. A negative
    // angularSpeed counts as zero, which keeps the clamp bounds in order.
    const float limit = glm::radians(std::max(0.0f, angularSpeed)) * dt;
    const float turn = std::clamp(delta, -limit, limit);
    // Built from yaw alone, so any pitch or roll on the object is dropped.
    const glm::quat yaw = glm::angleAxis(current + turn, glm::vec3(0.0f, 1.0f, 0.0f));
    transform().SetRotation(yaw);
}

}  // namespace engine

FACILITY_REGISTER(engine::NavMeshAgent)
