#include "engine/navigation/NavigationService.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshDoor.h"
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
    const nlohmann::json& settings = scene.settings.Json();
    const auto it = settings.find("navigation");
    if (it == settings.end()) return s;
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

// A primitive collider as a unit cube (-0.5..0.5) placed in the world; spheres and capsules
// as the boxes around them. False for a mesh collider.
bool PrimitiveBox(const Collider& c, glm::mat4& box) {
    const glm::mat4 world = glm::translate(c.transform().localToWorldMatrix(), c.center);
    if (const auto* cube = dynamic_cast<const BoxCollider*>(&c)) {
        box = glm::scale(world, cube->size);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        box = glm::scale(world, glm::vec3(sphere->radius * 2.0f));
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        glm::vec3 size(capsule->radius * 2.0f);
        size[std::clamp(capsule->direction, 0, 2)] = std::max(capsule->height, size.x);
        box = glm::scale(world, size);
    } else {
        return false;
    }
    return true;
}

// The world points of a mesh collider's mesh; empty for anything else.
std::vector<glm::vec3> MeshPoints(const Collider& c) {
    std::vector<glm::vec3> points;
    const auto* meshCollider = dynamic_cast<const MeshCollider*>(&c);
    const Mesh* m = meshCollider ? meshCollider->UsedMesh() : nullptr;
    if (!m) return points;
    points.reserve(m->vertices.size());
    const glm::mat4 toWorld = c.transform().localToWorldMatrix();
    for (const glm::vec3& v : m->vertices) points.emplace_back(toWorld * glm::vec4(v, 1.0f));
    return points;
}

void AddCollider(const Collider& c, NavMeshInput& input) {
    glm::mat4 box;
    if (PrimitiveBox(c, box)) {
        input.AddBox(box);
    } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&c)) {
        if (const Mesh* m = meshCollider->UsedMesh())
            input.AddTriangles(MeshPoints(c), m->triangles);
    }
}

// The collider's world bounds; false when it has no shape.
bool WorldBounds(const Collider& c, glm::vec3& min, glm::vec3& max) {
    std::vector<glm::vec3> points;
    glm::mat4 box;
    if (PrimitiveBox(c, box)) {
        for (int i = 0; i < 8; ++i)
            points.emplace_back(box * glm::vec4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                                (i & 4) ? 0.5f : -0.5f, 1.0f));
    } else {
        points = MeshPoints(c);
    }
    if (points.empty()) return false;
    min = max = points.front();
    for (const glm::vec3& p : points) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    return true;
}

// Apart by more than a millimetre on some axis: a leaf resting against its passage's edge
// does not block it.
bool Overlap(const glm::vec3& aMin, const glm::vec3& aMax, const glm::vec3& bMin,
             const glm::vec3& bMax) {
    constexpr float kSlack = 1e-3f;
    for (int i = 0; i < 3; ++i)
        if (aMax[i] <= bMin[i] + kSlack || bMax[i] <= aMin[i] + kSlack) return false;
    return true;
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
    doors.clear();
    for (const Collider* c : physics.Colliders()) {
        if (!IsStaticGeometry(*c)) continue;
        NavMeshDoor* door = c->gameObject().GetComponent<NavMeshDoor>();
        glm::vec3 leafMin, leafMax, min, max;
        if (!door || !WorldBounds(*c, leafMin, leafMax)) {
            AddCollider(*c, input);
            continue;
        }
        if (!door->Passage(min, max)) {
            // The room an agent needs where the leaf stands shut: up to the agent's height.
            leafMax.y = std::min(leafMax.y, leafMin.y + settings.agentHeight);
            door->RecordPassage(leafMin, leafMax);
            door->Passage(min, max);
        }
        input.AddDoor(min, max);
        doors.push_back({c, door});
    }
    // A door marker without a leaf to watch marks nothing; content meant a door there.
    for (const NavMeshDoor* door : FindObjectsOfType<NavMeshDoor>())
        if (std::none_of(doors.begin(), doors.end(),
                         [door](const DoorLeaf& leaf) { return leaf.door.get() == door; }))
            Log::Warning("NavMeshDoor on '" + door->gameObject().Path() +
                         "': no solid collider without a rigid body on the object; it marks no "
                         "door");
    mesh.Clear();
    if (input.Empty()) return;  // a scene without level geometry (a menu) has no mesh
    std::string error;
    if (!mesh.Build(input, settings, error))
        Log::Warning("scene '" + scene.name + "': navigation mesh not built: " + error);
    UpdateDoors();
}

// A door is open while its leaf is gone, switched off or wholly out of its passage.
void NavigationService::UpdateDoors() {
    for (size_t i = 0; i < doors.size(); ++i) {
        const DoorLeaf& door = doors[i];
        glm::vec3 passageMin, passageMax, leafMin, leafMax;
        bool open = true;
        if (door.collider && door.door && door.collider->body() != kNoBody &&
            door.door->Passage(passageMin, passageMax) &&
            WorldBounds(*door.collider, leafMin, leafMax))
            open = !Overlap(leafMin, leafMax, passageMin, passageMax);
        mesh.SetDoorOpen(static_cast<int>(i), open);
    }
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
    if (stale) Rebuild();
    UpdateDoors();
    if (agents.empty()) return;
    // An agent's object may be destroyed or switched off by another agent's move.
    std::vector<Ref<NavMeshAgent>> current(agents.begin(), agents.end());
    for (const Ref<NavMeshAgent>& agent : current)
        if (agent && agent->isActiveAndEnabled()) agent->Tick(dt);
}

}  // namespace engine
