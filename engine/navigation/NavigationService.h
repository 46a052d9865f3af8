#pragma once

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Service.h"
#include "engine/navigation/NavMesh.h"

namespace engine {

class Collider;
class NavMeshDoor;

// The scene's navigation mesh and its agents. The mesh is built from the static, solid
// colliders of the scene when it loads (settings from the scene's "navigation" settings:
// agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight, tileSize,
// minRegionArea), and agents are moved once per frame after the updates. Colliders with a
// NavMeshDoor are door leaves: each frame, before the agents move, a door whose leaf has left
// its passage opens on the mesh and one whose leaf is back shuts.
class NavigationService : public Service {
public:
    // What the service moves each frame (the navigation agents). Colliders below an agent are
    // not level geometry.
    class Agent {
    public:
        virtual void Tick(float dt) = 0;

    protected:
        ~Agent() = default;
    };

    static NavigationService& Get();

    // The mesh of the active scene, built first if the scene changed.
    const NavMesh& Mesh();
    uint64_t Revision() const { return revision; }
    // Rebuilds now from the active scene's colliders.
    void Rebuild();

    // Agents sign in while enabled; one destroyed meanwhile (its component gone) is skipped.
    void Register(Component& component, Agent& agent);
    void Unregister(const Component& component);

    ServiceOrder Order() const override { return ServiceOrder::Navigation; }
    void OnSceneLoaded(Scene& scene) override;
    void OnUpdate(float dt) override;

private:
    void UpdateDoors();

    struct DoorLeaf {
        Ref<const Collider> collider;
        Ref<NavMeshDoor> door;
        glm::mat4 passage{1.0f};  // a unit cube placed where the leaf stands shut
    };
    NavMesh mesh;
    std::vector<DoorLeaf> doors;
    NavMeshSettings settings;
    struct AgentEntry {
        Ref<Component> component;  // goes null when the agent is destroyed
        Agent* agent;
    };
    std::vector<AgentEntry> agents;
    uint64_t revision = 0;
    bool stale = true;
};

}  // namespace engine
