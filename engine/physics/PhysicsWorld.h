#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/TriangleSoup.h"

class btCollisionObject;
struct btDbvtNode;
class btCollisionShape;
class btDiscreteDynamicsWorld;

namespace engine {

// A body in the physics world. Ids grow with every body added and are never reused, so sorting
// by id gives the order in which the world was built.
using BodyId = uint32_t;
constexpr BodyId kNoBody = 0;

// The geometry of a body, in world units (the owner applies its object's scale).
struct PhysicsShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    glm::vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;          // sphere, capsule
    float height = 2.0f;          // capsule, caps included
    int axis = 1;                 // capsule: 0 = X, 1 = Y, 2 = Z
    std::shared_ptr<const TriangleSoup> mesh;

    // False for sizes that are zero, negative or not numbers, and for empty meshes.
    bool IsValid() const;
};

enum class BodyKind {
    Static,     // a collider without a rigid body; the owner may still move it
    Dynamic,    // simulated by the world
    Kinematic,  // moved by its owner, pushes dynamic bodies
    Mover,      // a character capsule, moved by CharacterMover
};

struct BodyDesc {
    PhysicsShape shape;
    glm::vec3 position{0.0f};  // of the shape's centre
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    BodyKind kind = BodyKind::Static;
    bool isTrigger = false;
    int layer = 0;
    float mass = 1.0f;
    bool useGravity = true;
    void* user = nullptr;  // the owning collider
    // The owner's creation order. Overlaps list bodies by layer, then by this, so a body that
    // leaves the world and comes back keeps its place.
    uint64_t order = 0;
};

// A body an overlap met: its owner and where its shape's centre stands now.
struct OverlapBody {
    BodyId id = kNoBody;
    void* user = nullptr;
    glm::vec3 position{0.0f};
};

// Where pivots are looked for: the cone from `apex` around the unit `axis` whose half-angle,
// below 90 degrees, has this sine and cosine.
struct PivotCone {
    glm::vec3 apex{0.0f};
    glm::vec3 axis{0.0f, 0.0f, 1.0f};
    float sine = 0.0f;
    float cosine = 1.0f;
};

struct RayHit {
    BodyId body = kNoBody;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// A begin or end of touching between two bodies, found by a step (a < b).
struct ContactEvent {
    enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
    Kind kind;
    BodyId a;
    BodyId b;
    glm::vec3 point{0.0f};   // collisions: a contact point
    glm::vec3 normal{0.0f};  // collisions: from b towards a
    glm::vec3 relativeVelocity{0.0f};
};

// The simulation and query world behind the runtime's colliders (Bullet). Owns every body and
// shape; knows nothing of scene objects beyond an opaque owner pointer per body.
//
// Touching pairs are tracked across steps: a trigger with a rigid body or a character, or two
// triggers of which one has moved, produce enter and exit events; solid pairs with a dynamic
// body produce collision enters. A solid collider without a body never fires a trigger.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Adds a body; kNoBody when its shape is invalid (nothing is added).
    BodyId Add(const BodyDesc& desc);
    // Removes the body at once. Returns the bodies it was touching through a trigger pair,
    // in id order, so the owner can report their exits.
    std::vector<BodyId> Remove(BodyId body);
    bool Contains(BodyId body) const;

    void SetPose(BodyId body, const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 Position(BodyId body) const;
    glm::quat Rotation(BodyId body) const;
    // False when the new shape is invalid (the old one stays).
    bool SetShape(BodyId body, const PhysicsShape& shape);
    void SetLayer(BodyId body, int layer);
    void SetTrigger(BodyId body, bool isTrigger);
    void SetMass(BodyId body, float mass);
    void SetUseGravity(BodyId body, bool useGravity);
    void SetVelocity(BodyId body, const glm::vec3& velocity);
    glm::vec3 Velocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, const glm::vec3& velocity);
    glm::vec3 AngularVelocity(BodyId body) const;
    BodyKind Kind(BodyId body) const;
    bool IsTrigger(BodyId body) const;
    int Layer(BodyId body) const;
    void* User(BodyId body) const;

    // The pair never touches, collides or reports; undone with ignore = false.
    void IgnorePair(BodyId a, BodyId b, bool ignore = true);

    void SetGravity(const glm::vec3& gravity);
    // One simulation step of dt seconds, then the pair bookkeeping. Dynamic bodies' poses
    // change; read them with Position/Rotation.
    void Step(float dt);
    // Events found since the last call, in a stable order.
    std::vector<ContactEvent> TakeEvents();

    // The nearest hit along the ray within maxDistance on a layer of layerMask. A body the ray
    // starts inside and the back faces of meshes are not hit.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 uint32_t layerMask, bool hitTriggers, RayHit& hit) const;
    // The axis-aligned box around the body as it now stands; false for an unknown body.
    bool Bounds(BodyId body, glm::vec3& min, glm::vec3& max) const;
    // Every body touching the sphere, by layer (lowest first), then by creation order.
    void OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask, bool hitTriggers,
                       std::vector<BodyId>& out) const;
    // The same bodies in no particular order, which saves the sort, each with its owner and
    // position (no lookup by id afterwards).
    void OverlapSphereAnyOrder(const glm::vec3& centre, float radius, uint32_t layerMask,
                               bool hitTriggers, std::vector<OverlapBody>& out) const;
    // Of those bodies, the ones whose owner's pivot may lie inside one of the cones: every
    // body whose pivot does is listed, a few others may be. The pivot is the shape's centre
    // unless the owner said otherwise (SetPivotAtCentre).
    void OverlapSphereNearPivots(const glm::vec3& centre, float radius,
                                 const std::vector<PivotCone>& cones, uint32_t layerMask,
                                 bool hitTriggers, std::vector<OverlapBody>& out) const;
    // Whether the owner's pivot is the centre of the body's shape (true until told).
    void SetPivotAtCentre(BodyId body, bool atCentre);
    // Whether a capsule between the two sphere centres overlaps a solid body other than
    // `ignore` (touching does not count).
    bool CheckCapsule(const glm::vec3& point0, const glm::vec3& point1, float radius,
                      uint32_t layerMask, BodyId ignore = kNoBody) const;

    size_t BodyCount() const { return bodies.size(); }
    // For the character mover and benchmarks that compare with Bullet itself.
    btDiscreteDynamicsWorld& Bullet() const;
    const btCollisionObject* BulletObject(BodyId body) const;
    static BodyId IdOf(const btCollisionObject* object);

    struct Body;  // the world's record of a body; defined and used only inside the backend

private:
    struct Impl;
    struct PairState {
        bool trigger = false;
    };

    Body* Find(BodyId body) const;
    void Rebuild(Body& body, const glm::vec3& position, const glm::quat& rotation);
    void Insert(Body& body);
    void TrackPairs();
    bool TriggerPairReportable(const Body& a, const Body& b) const;
    // Fills overlapTouching with the bodies touching the sphere, unordered.
    void CollectTouching(const glm::vec3& centre, float radius, uint32_t layerMask,
                         bool hitTriggers) const;
    void SetBodyLayer(Body& body, int layer);
    bool Touches(const Body& body, const glm::vec3& centre, float radius, bool hitTriggers) const;
    // Whether the body's pivot may lie outside its box: it is not the shape's centre, or the
    // shape is a mesh, whose vertices need not surround its origin.
    static bool OffPivot(const Body& body);
    void ListPivot(Body& body);

    std::unique_ptr<Impl> impl;
    std::unordered_map<BodyId, std::unique_ptr<Body>> bodies;
    BodyId nextId = 1;
    // Pairs touching after the last step, key = (low id << 32) | high id.
    std::unordered_map<uint64_t, PairState> touching;
    std::vector<ContactEvent> events;
    mutable std::vector<const btCollisionObject*> overlapCandidates;  // reused by each overlap
    mutable std::vector<const Body*> overlapTouching;
    // The bodies of each layer: a query on a few sparse layers tests them directly instead of
    // walking the broadphase.
    std::vector<Body*> layerBodies[32];
    std::vector<Body*> offPivot;  // the bodies OffPivot tells, which cone walks always try
    mutable std::vector<const btDbvtNode*> nodeStack;

    friend struct PhysicsFilter;
};

// Bit per layer; the default mask of ray casts skips layer 2 (objects rays ignore).
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

}  // namespace engine
