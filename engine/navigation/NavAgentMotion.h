#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

class dtPathCorridor;

namespace engine {

class NavMesh;

struct NavAgentParams {
    float speed = 3.5f;         // metres per second
    float acceleration = 8.0f;  // metres per second squared
    float stoppingDistance = 0.0f;
    bool autoBraking = true;  // slow down so the stop is reached without overshooting
};

// One agent's walk over a navigation mesh: a corridor of polygons to its destination, followed
// along the straight path at the agent's speed and acceleration. Paths are planned at once when
// a destination is set, so there is never a pending path.
class NavAgentMotion {
public:
    explicit NavAgentMotion(const NavMesh& mesh);
    ~NavAgentMotion();
    NavAgentMotion(const NavAgentMotion&) = delete;
    NavAgentMotion& operator=(const NavAgentMotion&) = delete;

    // Puts the agent on the mesh point nearest `position`; false (unchanged) when none is near.
    bool Warp(const glm::vec3& position);
    bool IsOnMesh() const { return onMesh; }

    // Plans a path to `target`, or to the reachable point nearest it. False when the agent is
    // off the mesh or the target is nowhere near it; the current path is kept then.
    bool SetDestination(const glm::vec3& target);
    void ResetPath();

    // Moves along the path for dt seconds, planning again first if a door opened or shut since
    // the path was planned.
    void Step(float dt, const NavAgentParams& params);

    glm::vec3 Position() const { return position; }
    glm::vec3 Velocity() const { return velocity; }
    glm::vec3 Destination() const { return destination; }
    // Where the agent heads now: the next corner of its path.
    glm::vec3 SteeringTarget() const;
    bool HasPath() const { return hasPath; }
    // Length of the path still to walk; 0 without a path.
    float RemainingDistance() const;

private:
    void StraightPath(std::vector<glm::vec3>& corners) const;
    void LeaveShutDoorway();

    const NavMesh& mesh;
    std::unique_ptr<dtPathCorridor> corridor;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 destination{0.0f};  // where the path ends
    glm::vec3 askedFor{0.0f};     // the target asked for: beyond a shut door, say
    uint64_t plannedDoors = 0;    // the mesh's door revision when the path was planned
    float speed = 0.0f;
    bool onMesh = false;
    bool hasPath = false;
    mutable std::vector<glm::vec3> scratch;  // corners of the straight path, reused
    mutable bool remainingKnown = false;
    mutable float remaining = 0.0f;
};

}  // namespace engine
