#include "engine/navigation/NavigationService.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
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
    return c.gameObject().GetComponentInParent<NavigationService::Agent>() == nullptr;
}

// A primitive collider as a unit cube (-0.5..0.5) placed in the world, its object placed by
// `objectToWorld`; spheres and capsules as the boxes around them. False for a mesh collider.
bool PrimitiveBoxAt(const Collider& c, const glm::mat4& objectToWorld, glm::mat4& box) {
    const glm::mat4 world = glm::translate(objectToWorld, c.center);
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

bool PrimitiveBox(const Collider& c, glm::mat4& box) {
    return PrimitiveBoxAt(c, c.transform().localToWorldMatrix(), box);
}

// The world points of a mesh collider's mesh, its object placed by `objectToWorld`; empty for
// anything else.
std::vector<glm::vec3> MeshPointsAt(const Collider& c, const glm::mat4& objectToWorld) {
    std::vector<glm::vec3> points;
    const auto* meshCollider = dynamic_cast<const MeshCollider*>(&c);
    const Mesh* m = meshCollider ? meshCollider->UsedMesh() : nullptr;
    if (!m) return points;
    points.reserve(m->vertices.size());
    for (const glm::vec3& v : m->vertices) points.emplace_back(objectToWorld * glm::vec4(v, 1.0f));
    return points;
}

std::vector<glm::vec3> MeshPoints(const Collider& c) {
    return MeshPointsAt(c, c.transform().localToWorldMatrix());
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

// A leaf's shape as a unit cube placed in the world, its object placed by `objectToWorld`: a
// primitive's own box, a mesh's bounds in its own space (turned with it). False when it has no
// shape.
bool LeafBox(const Collider& c, const glm::mat4& objectToWorld, glm::mat4& box) {
    if (PrimitiveBoxAt(c, objectToWorld, box)) return true;
    const auto* meshCollider = dynamic_cast<const MeshCollider*>(&c);
    const Mesh* m = meshCollider ? meshCollider->UsedMesh() : nullptr;
    if (!m || m->vertices.empty()) return false;
    glm::vec3 min = m->vertices.front(), max = m->vertices.front();
    for (const glm::vec3& v : m->vertices) {
        min = glm::min(min, v);
        max = glm::max(max, v);
    }
    box = glm::scale(glm::translate(objectToWorld, (min + max) * 0.5f), max - min);
    return true;
}

// The room an agent needs in a passage: from its bottom up to the agent's height, where the
// box stands upright (turned about the vertical only); a tilted box is kept whole.
glm::mat4 UpToAgentHeight(const glm::mat4& box, float agentHeight) {
    const glm::vec3 up(box[1]);
    const float height = glm::length(up);
    if (height <= agentHeight || std::abs(up.x) > 1e-4f * height || std::abs(up.z) > 1e-4f * height)
        return box;
    const float kept = agentHeight / height;
    return glm::scale(glm::translate(box, glm::vec3(0.0f, (kept - 1.0f) * 0.5f, 0.0f)),
                      glm::vec3(1.0f, kept, 1.0f));
}

// Whether the unit cubes placed by a and b overlap by more than a millimetre: tested along the
// six face directions of the two, which may call a near miss at an edge an overlap.
bool BoxesOverlap(const glm::mat4& a, const glm::mat4& b) {
    constexpr float kSlack = 1e-3f;
    const auto apartAlongFacesOf = [](const glm::mat4& self, const glm::mat4& other) {
        if (std::abs(glm::determinant(self)) < 1e-12f) return true;  // no room: blocks nothing
        const glm::mat4 toSelf = glm::inverse(self) * other;
        glm::vec3 min(std::numeric_limits<float>::max()), max(-min);
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 p = toSelf * glm::vec4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                                   (i & 4) ? 0.5f : -0.5f, 1.0f);
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
        for (int axis = 0; axis < 3; ++axis) {
            const float slack = kSlack / std::max(1e-9f, glm::length(glm::vec3(self[axis])));
            if (max[axis] <= -0.5f + slack || min[axis] >= 0.5f - slack) return true;
        }
        return false;
    };
    return !apartAlongFacesOf(a, b) && !apartAlongFacesOf(b, a);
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
        glm::mat4 passage;
        if (!door || !LeafBox(*c, door->ShutToWorld(), passage)) {
            AddCollider(*c, input);
            continue;
        }
        passage = UpToAgentHeight(passage, settings.agentHeight);
        input.AddDoor(passage);
        doors.push_back({c, door, passage});
    }
    // A door marker without a leaf to watch marks nothing; content meant a door there.
    for (const NavMeshDoor* door : FindObjectsOfType<NavMeshDoor>())
        if (std::none_of(doors.begin(), doors.end(),
                         [door](const DoorLeaf& leaf) { return leaf.door.get() == door; }))
            Log::Warning("NavMeshDoor on '" + door->gameObject().Path() +
                         "': no solid collider without a rigid body on the object; it marks no "
                         "door");
    if (input.Empty()) {  // a scene without level geometry (a menu) has no mesh
        mesh.Clear();
        return;
    }
    std::string error;
    if (!mesh.Build(input, settings, error))
        Log::Warning("scene '" + scene.name + "': navigation mesh not built: " + error);
    // A leaf placed open, taken as shut where it stands, shuts no floor.
    for (size_t i = 0; mesh.IsBuilt() && i < doors.size(); ++i)
        if (mesh.DoorPolygonCount(static_cast<int>(i)) == 0 && doors[i].door)
            Log::Warning("NavMeshDoor on '" + doors[i].door->gameObject().Path() +
                         "': its passage covers no floor; a leaf placed open needs its shut "
                         "pose (hasShutPose, shutPosition, shutRotation)");
    UpdateDoors();
}

// A door is open while its leaf is gone, switched off or wholly out of its passage.
void NavigationService::UpdateDoors() {
    for (size_t i = 0; i < doors.size(); ++i) {
        const DoorLeaf& door = doors[i];
        glm::mat4 leaf;
        bool open = true;
        if (door.collider && door.door && door.collider->body() != kNoBody &&
            LeafBox(*door.collider, door.collider->transform().localToWorldMatrix(), leaf))
            open = !BoxesOverlap(leaf, door.passage);
        mesh.SetDoorOpen(static_cast<int>(i), open);
    }
}

void NavigationService::Register(Component& component, Agent& agent) {
    const auto same = [&](const AgentEntry& e) { return e.component.get() == &component; };
    if (std::none_of(agents.begin(), agents.end(), same)) agents.push_back({&component, &agent});
}

void NavigationService::Unregister(const Component& component) {
    std::erase_if(agents, [&](const AgentEntry& e) {
        return !e.component || e.component.get() == &component;
    });
}

void NavigationService::OnSceneLoaded(Scene&) {
    Rebuild();
}

void NavigationService::OnUpdate(float dt) {
    if (stale) Rebuild();
    UpdateDoors();
    if (agents.empty()) return;
    // An agent's object may be destroyed or switched off by another agent's move.
    const std::vector<AgentEntry> current = agents;
    for (const AgentEntry& entry : current)
        if (entry.component && entry.component->isActiveAndEnabled()) entry.agent->Tick(dt);
}

}  // namespace engine
