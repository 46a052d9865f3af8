#pragma once

#include <cstdint>
#include <vector>

#include "engine/Service.h"
#include "engine/navigation/NavMesh.h"

namespace engine {

class NavMeshAgent;

// The scene's navigation mesh and its agents. The mesh is built from the static, solid
// colliders of the scene when it loads (settings from the scene's "navigation" settings:
// agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight, tileSize,
// minRegionArea), and agents are moved once per frame after the updates.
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
    NavMesh mesh;
    NavMeshSettings settings;
    std::vector<NavMeshAgent*> agents;
    uint64_t revision = 0;
    bool stale = true;
};

}  // namespace engine
