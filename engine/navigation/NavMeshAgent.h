#pragma once

#include <glm/vec3.hpp>
#include <memory>

#include "engine/Component.h"
#include "engine/navigation/NavigationService.h"

namespace engine {

class NavAgentMotion;

// Walks its object over the scene's navigation mesh to a destination, turning it towards
// where it heads. Paths are planned at once, so pathPending() is always false after
// SetDestination. A destination off the mesh is replaced by the nearest reachable point.
class NavMeshAgent : public Component, public NavigationService::Agent {
    FACILITY_COMPONENT(NavMeshAgent, Component)

public:
    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    float baseOffset = 0.0f;  // height of the object's pivot above the mesh
    bool updateRotation = true;
    bool isStopped = false;  // holds the agent where it is, keeping its path

    // False (with a warning) when the agent is off the mesh or the target is not a number or
    // nowhere near the mesh; the agent keeps its previous path then. A target far from the mesh
    // warns once until a destination is accepted again. A disabled agent ignores the call, with
    // one warning per agent.
    bool SetDestination(const glm::vec3& target);
    glm::vec3 destination() const;
    void ResetPath();
    // Puts the agent (and its object) on the mesh at the point nearest `position`.
    bool Warp(const glm::vec3& position);

    // Length of the path still to walk; 0 before any destination.
    float remainingDistance() const;
    bool pathPending() const { return false; }
    bool hasPath() const;
    bool isOnNavMesh() const;
    glm::vec3 velocity() const;
    glm::vec3 steeringTarget() const;

    NavMeshAgent();
    ~NavMeshAgent() override;

private:
    void OnEnable() override;
    void OnDisable() override;

    // The service moves the agent once per frame.
    void Tick(float dt) override;
    // Puts the agent on the current mesh at its object's position if it is not there yet.
    bool EnsureOnMesh() const;
    void Turn(const glm::vec3& heading, float dt);

    mutable std::unique_ptr<NavAgentMotion> motion;
    mutable uint64_t meshRevision = 0;
    mutable glm::vec3 placedAt{0.0f};  // where the agent last put its object
    mutable bool warnedOffMesh = false;
    bool warnedFarTarget = false;
    bool warnedDisabled = false;
    glm::vec3 requested{0.0f};  // the destination asked for, re-planned after a rebuild
    bool hasRequest = false;
};

}  // namespace engine
