#include "engine/navigation/NavAgentMotion.h"

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/navigation/NavMesh.h"

namespace engine {

namespace {

constexpr int kMaxPath = 512;
constexpr int kMaxCorners = 256;
// With auto-braking the agent still creeps at this speed, so it always reaches the stop.
constexpr float kMinApproachSpeed = 0.2f;
// The agent stops this much inside its stopping distance, so "remaining ≤ stopping" holds.
constexpr float kArrivalSlack = 1e-3f;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

NavAgentMotion::NavAgentMotion(const NavMesh& mesh)
    : mesh(mesh), corridor(std::make_unique<dtPathCorridor>()) {
    corridor->init(kMaxPath);
}

NavAgentMotion::~NavAgentMotion() = default;

bool NavAgentMotion::Warp(const glm::vec3& target) {
    if (!Finite(target)) return false;
    glm::vec3 onSurface;
    uint32_t polygon = 0;
    const float reach = std::max(2.0f, mesh.Settings().agentRadius * 4.0f);
    if (!mesh.SamplePosition(target, reach, onSurface, &polygon)) return false;
    corridor->reset(polygon, &onSurface.x);
    position = onSurface;
    velocity = glm::vec3(0.0f);
    speed = 0.0f;
    onMesh = true;
    remainingKnown = false;
    if (hasPath) SetDestination(askedFor);
    return true;
}

bool NavAgentMotion::SetDestination(const glm::vec3& target) {
    if (!onMesh || !mesh.IsBuilt() || !Finite(target)) return false;
    glm::vec3 end;
    uint32_t endRef = 0;
    // Targets off the mesh go to the nearest mesh point, searched ever wider.
    bool found = false;
    for (float reach : {2.0f, 10.0f, 50.0f})
        if ((found = mesh.SamplePosition(target, reach, end, &endRef))) break;
    if (!found) return false;

    dtNavMeshQuery& query = *mesh.Query();
    dtPolyRef polys[kMaxPath];
    int count = 0;
    const glm::vec3 start = position;
    if (dtStatusFailed(query.findPath(corridor->getFirstPoly(), endRef, &start.x, &end.x,
                                      &mesh.Filter(), polys, &count, kMaxPath)) ||
        count == 0)
        return false;
    glm::vec3 reachable = end;
    // A partial path ends at the point of its last polygon nearest the target.
    if (polys[count - 1] != endRef)
        query.closestPointOnPoly(polys[count - 1], &end.x, &reachable.x, nullptr);
    corridor->setCorridor(&reachable.x, polys, count);
    destination = reachable;
    askedFor = target;
    plannedDoors = mesh.DoorRevision();
    hasPath = true;
    remainingKnown = false;
    return true;
}

// An agent caught in a doorway as the door shuts steps out at once to the nearest point off
// the door's polygons, on the side it stands nearer to: it never waits inside a shut door,
// nor crosses it.
void NavAgentMotion::LeaveShutDoorway() {
    if (!mesh.IsShut(corridor->getFirstPoly())) return;
    glm::vec3 out;
    uint32_t polygon = 0;
    const float reach = std::max(2.0f, mesh.Settings().agentRadius * 4.0f);
    if (!mesh.SamplePosition(position, reach, out, &polygon)) return;
    corridor->reset(polygon, &out.x);
    position = out;
    velocity = glm::vec3(0.0f);
    remainingKnown = false;
}

void NavAgentMotion::ResetPath() {
    hasPath = false;
    velocity = glm::vec3(0.0f);
    speed = 0.0f;
    remainingKnown = false;
    if (onMesh) corridor->reset(corridor->getFirstPoly(), &position.x);
}

void NavAgentMotion::StraightPath(std::vector<glm::vec3>& corners) const {
    corners.clear();
    if (!hasPath || !onMesh) return;
    float points[kMaxCorners * 3];
    int count = 0;
    mesh.Query()->findStraightPath(&position.x, corridor->getTarget(), corridor->getPath(),
                                   corridor->getPathCount(), points, nullptr, nullptr, &count,
                                   kMaxCorners);
    for (int i = 0; i < count; ++i)
        corners.emplace_back(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
    if (corners.empty() || glm::distance(corners.front(), position) > 1e-4f)
        corners.insert(corners.begin(), position);
}

float NavAgentMotion::RemainingDistance() const {
    if (!hasPath) return 0.0f;
    if (remainingKnown) return remaining;
    std::vector<glm::vec3>& corners = scratch;
    StraightPath(corners);
    remaining = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i)
        remaining += glm::distance(corners[i - 1], corners[i]);
    remainingKnown = true;
    return remaining;
}

glm::vec3 NavAgentMotion::SteeringTarget() const {
    std::vector<glm::vec3>& corners = scratch;
    StraightPath(corners);
    return corners.size() > 1 ? corners[1] : position;
}

void NavAgentMotion::Step(float dt, const NavAgentParams& params) {
    // A door shut or opened: out of a doorway that shut on the agent, then a new plan (the
    // door on the way shut, or one that makes a shorter way opened).
    if (onMesh && mesh.IsBuilt() && plannedDoors != mesh.DoorRevision()) {
        plannedDoors = mesh.DoorRevision();  // tried once per change, even if nothing is found
        LeaveShutDoorway();
        if (hasPath) SetDestination(askedFor);
    }
    if (!(dt > 0) || !onMesh || !hasPath || !mesh.IsBuilt()) {
        velocity = glm::vec3(0.0f);
        speed = 0.0f;
        return;
    }
    std::vector<glm::vec3>& corners = scratch;
    StraightPath(corners);
    float left = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) left += glm::distance(corners[i - 1], corners[i]);
    const float toStop = left - std::max(0.0f, params.stoppingDistance);
    if (toStop <= 0.0f) {
        velocity = glm::vec3(0.0f);
        speed = 0.0f;
        remaining = left;
        remainingKnown = true;
        return;
    }

    float desired = std::max(0.0f, params.speed);
    if (params.autoBraking && params.acceleration > 0)
        desired = std::min(desired, std::max(std::sqrt(2.0f * params.acceleration * toStop),
                                             std::min(kMinApproachSpeed, desired)));
    speed = params.acceleration > 0 ? std::min(desired, speed + params.acceleration * dt) : desired;
    float travel = speed * dt;
    const bool arrives = travel >= toStop;
    if (arrives) travel = std::min(left, toStop + kArrivalSlack);

    glm::vec3 next = position;
    glm::vec3 heading{0.0f};
    for (size_t i = 1; i < corners.size() && travel > 0.0f; ++i) {
        const glm::vec3 segment = corners[i] - next;
        const float length = glm::length(segment);
        if (length < 1e-6f) continue;
        heading = segment / length;
        if (length >= travel) {
            next += heading * travel;
            break;
        }
        next = corners[i];
        travel -= length;
    }
    corridor->movePosition(&next.x, mesh.Query(), &mesh.Filter());
    const glm::vec3 moved =
        glm::vec3(corridor->getPos()[0], corridor->getPos()[1], corridor->getPos()[2]);
    position = moved;
    velocity = arrives ? glm::vec3(0.0f) : heading * speed;
    if (arrives) speed = 0.0f;
    remainingKnown = false;
}

}  // namespace engine
