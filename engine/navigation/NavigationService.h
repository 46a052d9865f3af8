#pragma once

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/Service.h"
#include "engine/navigation/NavMesh.h"

namespace engine {

class Collider;
class NavMeshAgent;
class NavMeshDoor;

// The scene's navigation mesh and its agents. The mesh is built from the static, solid
// colliders of the scene when it loads (settings from the scene's "navigation" settings:
// agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight, tileSize,
// minRegionArea), and agents are moved once per frame after the updates. Colliders with a
// NavMeshDoor are door leaves: each frame, before the agents move, a door whose leaf has left
// its passage opens on the mesh and one whose leaf is back shuts.
class NavigationService : public Service {
public:
    static NavigationService& Get();

    // The mesh of the active scene, built first if the scene changed.
    const NavMesh& Mesh();
    uint64_t Revision() const { return revision; }
    // Rebuilds now from the active scene's colliders.
    void Rebuild();

    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);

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
    std::vector<NavMeshAgent*> agents;
    uint64_t revision = 0;
    bool stale = true;
};

}  // namespace engine
