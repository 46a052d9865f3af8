#include "engine/navigation/NavigationService.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

// Reads the scene's navigation settings; a value of the wrong type is reported and skipped.
NavMeshSettings ReadSettings(const Scene& scene) {
    NavMeshSettings s;
    const auto it = scene.settings.find("navigation");
    if (it == scene.settings.end()) return s;
    if (!it->is_object()) {
        Log::Warning("scene '" + scene.name + "': settings.navigation must be an object");
        return s;
    }
    const auto number = [&](const char* key, float& out) {
        const auto v = it->find(key);
        if (v == it->end()) return;
        if (!v->is_number()) {
            Log::Warning("scene '" + scene.name + "': settings.navigation." + key +
                         " must be a number");
            return;
        }
        out = v->get<float>();
    };
    number("agentRadius", s.agentRadius);
    number("agentHeight", s.agentHeight);
    number("agentClimb", s.agentClimb);
    number("agentSlope", s.agentSlope);
    number("cellSize", s.cellSize);
    number("cellHeight", s.cellHeight);
    number("minRegionArea", s.minRegionArea);
    float tile = static_cast<float>(s.tileSize);
    number("tileSize", tile);
    s.tileSize = static_cast<int>(tile);
    return s;
}

// Level geometry: solid colliders that nothing moves (no rigid body, no character, no agent).
bool IsStaticGeometry(const Collider& c) {
    if (c.isTrigger || c.body() == kNoBody) return false;
    if (dynamic_cast<const CharacterController*>(&c)) return false;
    if (c.attachedRigidbody()) return false;
    return c.gameObject().GetComponentInParent<NavMeshAgent>() == nullptr;
}

void AddCollider(const Collider& c, NavMeshInput& input) {
    const glm::mat4 world = glm::translate(c.transform().localToWorldMatrix(), c.center);
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        input.AddBox(glm::scale(world, box->size));
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        input.AddBox(glm::scale(world, glm::vec3(sphere->radius * 2.0f)));
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        glm::vec3 size(capsule->radius * 2.0f);
        size[std::clamp(capsule->direction, 0, 2)] = std::max(capsule->height, size.x);
        input.AddBox(glm::scale(world, size));
    } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&c)) {
        const Mesh* m = meshCollider->UsedMesh();
        if (!m) return;
        std::vector<glm::vec3> points;
        points.reserve(m->vertices.size());
        const glm::mat4 toWorld = c.transform().localToWorldMatrix();
        for (const glm::vec3& v : m->vertices) points.emplace_back(toWorld * glm::vec4(v, 1.0f));
        input.AddTriangles(points, m->triangles);
    }
}

}  // namespace

NavigationService& NavigationService::Get() {
    return Runtime::Current().GetService<NavigationService>();
}

const NavMesh& NavigationService::Mesh() {
    if (stale) Rebuild();
    return mesh;
}

void NavigationService::Rebuild() {
    stale = false;
    ++revision;
    Scene& scene = Runtime::Current().activeScene();
    settings = ReadSettings(scene);
    PhysicsService& physics = PhysicsService::Get();
    physics.Sync(true);
    NavMeshInput input;
    for (const Collider* c : physics.Colliders())
        if (IsStaticGeometry(*c)) AddCollider(*c, input);
    mesh.Clear();
    if (input.Empty()) return;  // a scene without level geometry (a menu) has no mesh
    std::string error;
    if (!mesh.Build(input, settings, error))
        Log::Warning("scene '" + scene.name + "': navigation mesh not built: " + error);
}

void NavigationService::Register(NavMeshAgent& agent) {
    if (std::find(agents.begin(), agents.end(), &agent) == agents.end()) agents.push_back(&agent);
}

void NavigationService::Unregister(NavMeshAgent& agent) {
    std::erase(agents, &agent);
}

void NavigationService::OnSceneLoaded(Scene&) {
    Rebuild();
}

void NavigationService::OnUpdate(float dt) {
    if (agents.empty()) return;
    if (stale) Rebuild();
    // An agent's object may be destroyed or switched off by another agent's move.
    std::vector<Ref<NavMeshAgent>> current(agents.begin(), agents.end());
    for (const Ref<NavMeshAgent>& agent : current)
        if (agent && agent->isActiveAndEnabled()) agent->Tick(dt);
}

}  // namespace engine
