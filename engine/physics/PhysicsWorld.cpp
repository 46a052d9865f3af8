/*
 * Runs a Bullet dynamics world behind plain integer ids: it builds shapes and collision objects
 * from descriptions, steps them, and answers ray, sphere and capsule queries. The id map owns each
 * body, while Bullet's user pointers, the layer lists and the off-pivot list hold raw pointers to
 * it and must be kept in step. A new shape, trigger flag or mass goes through Rebuild, which
 * replaces the Bullet object but keeps the body and its id. Step advances Bullet, then TrackPairs
 * compares what touches now with what touched before and queues events until TakeEvents collects
 * them. The sphere queries share scratch vectors, so two of them must not run at once on one
 * world.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <limits>
#include <tuple>

#include "engine/physics/BulletMath.h"

namespace engine {

namespace {

// A new trigger or collision pair starts when its shapes actually overlap; it stays touching
// while Bullet keeps a point within this distance, so resting contacts do not flicker.
constexpr float kKeepTouching = 0.01f;

// Gives one key for a pair whichever way round it is named, with the lower id in the upper 32
// bits: ids 7 and 3 both ways give (3 << 32) | 7. Remove and TrackPairs split the key again and
// rely on that order.
uint64_t PairKey(BodyId a, BodyId b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// One NaN or infinite component is enough to fail; callers turn such vectors away before they
// reach Bullet.
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Projects p onto the line and clamps to the segment's ends. For a = (0,0,0), b = (0,2,0), p =
// (1,3,0), t is 6/4, clamped to 1, so the nearest point is b and the result is 1 + 1 = 2. When a
// equals b, t stays 0 and the distance is to that point.
float SegmentDistanceSquared(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 d = p - (a + ab * t);
    return glm::dot(d, d);
}

// The vector from the capsule's centre to the centre of one end cap, in local space. Height 2 and
// radius 0.5 give 0.5; a height below twice the radius gives zero, which leaves a sphere. The axis
// index is clamped so the write stays inside the vector.
glm::vec3 CapsuleHalfSegment(const PhysicsShape& shape) {
    const float half = std::max(0.0f, shape.height * 0.5f - shape.radius);
    glm::vec3 axis{0.0f};
    axis[std::clamp(shape.axis, 0, 2)] = half;
    return axis;
}

}  // namespace

// Add and SetShape both refuse a shape that fails here, so Rebuild can use the numbers unchecked.
// A capsule's height may be zero, because its straight part is cut off at zero later.
bool PhysicsShape::IsValid() const {
    // NaN fails as well, since it compares false with everything.
    const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    switch (kind) {
        case Kind::Box:
            return positive(halfExtents.x) && positive(halfExtents.y) && positive(halfExtents.z);
        case Kind::Sphere:
            return positive(radius);
        case Kind::Capsule:
            return positive(radius) && std::isfinite(height) && height >= 0.0f;
        case Kind::Mesh:
            // Bullet reads the index and vertex arrays through raw pointers, so there must be
            // whole triangles and no index past the last vertex.
            if (!mesh || mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0) return false;
            for (uint32_t index : mesh->indices)
                if (index >= mesh->vertices.size()) return false;
            for (const glm::vec3& v : mesh->vertices)
                if (!Finite(v)) return false;
            return true;
    }
    return false;
}

// What the world keeps for one id. It lives on the heap and keeps its address until Remove, which
// the raw pointers to it depend on, while its Bullet object may be replaced many times by Rebuild.
struct PhysicsWorld::Body {
    BodyId id = kNoBody;
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    bool moved = false;  // a static collider whose pose changed since it was added
    // False when the body's origin is not the middle of its shape; such bodies go on the off-pivot
    // list.
    bool pivotAtCentre = true;
    int layer = -1;  // none until added
    // Sorts bodies of the same layer in OverlapSphere, ahead of the id.
    uint64_t order = 0;
    float mass = 1.0f;
    bool useGravity = true;
    void* user = nullptr;
    PhysicsShape desc;
    // The object points to the shape and the shape to the mesh data. Members are destroyed in
    // reverse order of declaration, so these three must stay in this order for each user to go
    // before what it uses.
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    // Holds ids and not pointers, so the ignores outlast a rebuild of either body. Each pair is
    // listed on both sides.
    std::vector<BodyId> ignored;

    // Null for Static and Mover bodies, which are plain collision objects; Dynamic and Kinematic
    // ones are rigid bodies.
    btRigidBody* rigid() const { return btRigidBody::upcast(object.get()); }

    // Whether the point is inside a convex shape (a ray starting there does not hit it).
    bool Contains(const glm::vec3& world) const {
        if (desc.kind == PhysicsShape::Kind::Mesh) return false;
        // In the body's own space the shape is centred on the origin and lined up with the axes.
        // The tests below are strict, so a point exactly on the surface counts as outside.
        const glm::vec3 p = ToGlm(object->getWorldTransform().invXform(ToBt(world)));
        switch (desc.kind) {
            case PhysicsShape::Kind::Box:
                return std::abs(p.x) < desc.halfExtents.x && std::abs(p.y) < desc.halfExtents.y &&
                       std::abs(p.z) < desc.halfExtents.z;
            case PhysicsShape::Kind::Sphere:
                return glm::dot(p, p) < desc.radius * desc.radius;
            case PhysicsShape::Kind::Capsule: {
                const glm::vec3 half = CapsuleHalfSegment(desc);
                return SegmentDistanceSquared(p, -half, half) < desc.radius * desc.radius;
            }
            default:
                return false;
        }
    }

    // Where a ray from `from` (outside the shape) along `to - from` first meets a box or a
    // sphere, as a fraction of the segment, with the world normal there. False for other
    // shapes, which Bullet's narrow phase meets instead (`exact` tells which).
    bool MeetsRay(const btVector3& from, const btVector3& to, bool& exact, float& fraction,
                  btVector3& normal) const {
        // Set before any return, because the caller reads it on a miss too: a missed box or sphere
        // must not be handed to Bullet for a second try.
        exact = desc.kind == PhysicsShape::Kind::Box || desc.kind == PhysicsShape::Kind::Sphere;
        if (!exact) return false;
        const btTransform& pose = object->getWorldTransform();
        const btVector3 o = pose.invXform(from);
        // The transpose of a rotation is its inverse. Only the rotation applies to a direction,
        // and lengths are kept, so t is the same fraction of the segment in both spaces.
        const btVector3 d = pose.getBasis().transpose() * (to - from);
        if (desc.kind == PhysicsShape::Kind::Sphere) {
            // |o + t d| = r, the smaller root.
            const btScalar a = d.dot(d), b = o.dot(d), c = o.dot(o) - desc.radius * desc.radius;
            // The quadratic is a t² + 2b t + c = 0 with the twos cancelled. For o = (0,0,-5), d =
            // (0,0,10) and radius 1: a = 100, b = -50, c = 24, disc = 100, so t = (50 - 10) / 100
            // = 0.4, which is z = -1.
            const btScalar disc = b * b - a * c;
            // A segment of no length would divide by zero below; a negative discriminant means the
            // line passes the sphere by.
            if (a <= 0 || disc < 0) return false;
            const btScalar t = (-b - std::sqrt(disc)) / a;
            // Below 0 the entry lies behind the start, above 1 it lies beyond the end.
            if (t < 0 || t > 1) return false;
            fraction = static_cast<float>(t);
            normal = pose.getBasis() * (o + d * t).normalized();
            return true;
        }
        // Slabs: the latest entry over the three axes, before every exit.
        btScalar enter = 0, leave = 1;
        int axis = -1;
        btScalar sign = 0;
        // Half extents of 1, o = (-5,0,0) and d = (10,0,0) give entry 0.4 and exit 0.6 on x, while
        // y and z are parallel and inside their slabs. The result is fraction 0.4 with local
        // normal (-1,0,0).
        for (int i = 0; i < 3; ++i) {
            const btScalar h = desc.halfExtents[i];
            // Parallel to this pair of faces, so there is nothing to divide by: the ray is between
            // them for its whole length or it misses.
            if (std::abs(d[i]) < 1e-12f) {
                if (o[i] < -h || o[i] > h) return false;
                continue;
            }
            btScalar t0 = (-h - o[i]) / d[i], t1 = (h - o[i]) / d[i];
            btScalar faceSign = -1;
            // Travelling towards the negative side, the ray enters through the positive face, so
            // the times swap and the normal's sign turns.
            if (t0 > t1) {
                std::swap(t0, t1);
                faceSign = 1;
            }
            if (t0 > enter) {
                enter = t0;
                axis = i;
                sign = faceSign;
            }
            leave = std::min(leave, t1);
            // The ray leaves one slab before it enters another, so it is never inside all three.
            if (enter > leave) return false;
        }
        if (axis < 0) return false;  // starts inside: not met, as Bullet's cast
        fraction = static_cast<float>(enter);
        btVector3 local(0, 0, 0);
        local[axis] = sign;
        normal = pose.getBasis() * local;
        return true;
    }

    // Whether a sphere touches this body's convex shape; meshes are tested by the caller.
    bool TouchesSphere(const glm::vec3& centre, float radius) const {
        // Works in local space and compares squared distances, which saves a root. The comparisons
        // include equality, so a sphere that just grazes the surface touches.
        const glm::vec3 p = ToGlm(object->getWorldTransform().invXform(ToBt(centre)));
        switch (desc.kind) {
            case PhysicsShape::Kind::Box: {
                // Clamping the centre into the box gives the nearest point of the box. With half
                // extents 1 and p = (2,0,0) that is (1,0,0), so a radius of 1 just touches. A
                // centre inside clamps to itself, at distance zero.
                const glm::vec3 closest = glm::clamp(p, -desc.halfExtents, desc.halfExtents);
                const glm::vec3 d = p - closest;
                return glm::dot(d, d) <= radius * radius;
            }
            case PhysicsShape::Kind::Sphere: {
                const float r = radius + desc.radius;
                return glm::dot(p, p) <= r * r;
            }
            case PhysicsShape::Kind::Capsule: {
                const glm::vec3 half = CapsuleHalfSegment(desc);
                const float r = radius + desc.radius;
                return SegmentDistanceSquared(p, -half, half) <= r * r;
            }
            default:
                return false;
        }
    }
};

// Asked by the pair cache when the boxes of two bodies begin to overlap. A pair refused here gets
// no cache entry, so neither Bullet's narrow phase nor TrackPairs meets it.
struct PhysicsFilter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const auto* a = static_cast<const PhysicsWorld::Body*>(o0->getUserPointer());
        const auto* b = static_cast<const PhysicsWorld::Body*>(o1->getUserPointer());
        if (!a || !b) return true;
        // Each object keeps its own ignore list, so both are asked.
        if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return false;
        if (a->trigger || b->trigger) return world->TriggerPairReportable(*a, *b);
        // Two solid bodies need a Dynamic one between them, since otherwise neither could respond
        // to the contact.
        return a->kind == BodyKind::Dynamic || b->kind == BodyKind::Dynamic;
    }
};

namespace {

// Trigger pairs with a capsule (and no mesh) are told touching by the world itself: Bullet's
// narrow phase would also measure how deep the shapes overlap (EPA) every step, which nobody
// reads of a trigger; a GJK distance says whether they touch.
bool TouchTestedByWorld(const PhysicsWorld::Body& a, const PhysicsWorld::Body& b) {
    using Kind = PhysicsShape::Kind;
    // Solid pairs need Bullet's contact points to be pushed apart, so they stay with the narrow
    // phase.
    if (!a.trigger && !b.trigger) return false;
    // A triangle mesh is not convex, and the GJK distance takes convex shapes only.
    if (a.desc.kind == Kind::Mesh || b.desc.kind == Kind::Mesh) return false;
    return a.desc.kind == Kind::Capsule || b.desc.kind == Kind::Capsule;
}

// The distance between two convex bodies' surfaces, margins included; below zero when they
// overlap.
float SurfaceDistance(const PhysicsWorld::Body& a, const PhysicsWorld::Body& b) {
    // The downcast holds because TouchTestedByWorld has already turned meshes away; boxes, spheres
    // and capsules are all convex shapes in Bullet.
    const auto* shapeA = static_cast<const btConvexShape*>(a.shape.get());
    const auto* shapeB = static_cast<const btConvexShape*>(b.shape.get());
    const btTransform& poseA = a.object->getWorldTransform();
    const btTransform& poseB = b.object->getWorldTransform();
    btGjkEpaSolver2::sResults result;
    // Bullet measures between the cores without their margins, and for spheres and capsules the
    // margin is the radius. A capsule of radius 0.5 and a sphere of radius 0.3 whose cores are 1.0
    // apart are therefore 0.2 apart.
    if (btGjkEpaSolver2::Distance(shapeA, poseA, shapeB, poseB,
                                  poseB.getOrigin() - poseA.getOrigin(), result))
        return result.distance - shapeA->getMargin() - shapeB->getMargin();
    // Overlapping cores have no distance to give. The caller merely compares with a small limit,
    // so any clearly negative number serves; if the solver fails, infinity makes the pair count as
    // apart.
    return result.status == btGjkEpaSolver2::sResults::Penetrating
               ? -1.0f
               : std::numeric_limits<float>::infinity();
}

// Keeps the narrow phase away from the pairs TrackPairs measures itself. They stay in the
// broadphase's pair cache, where TrackPairs picks them up, so both places must use the same test,
// TouchTestedByWorld.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override {
        const auto* a = static_cast<const PhysicsWorld::Body*>(o0->getUserPointer());
        const auto* b = static_cast<const PhysicsWorld::Body*>(o1->getUserPointer());
        if (a && b && TouchTestedByWorld(*a, *b)) return false;
        return btCollisionDispatcher::needsCollision(o0, o1);
    }
};

// Static bodies' bounds are brought up to date when they are moved (SetPose) or rebuilt; a
// step refreshes only the others'.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            // A sleeping body does not move, so its bounds still hold. Kinematic and Mover bodies
            // have sleeping disabled and are not flagged static, so they are refreshed each step.
            if (!object->isStaticObject() && object->isActive()) updateSingleAabb(object);
        }
    }
};

}  // namespace

// The order of declaration matters: the world takes pointers to the four members above it, so they
// must be built before it and destroyed after it.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    Dispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PhysicsFilter filter;
};

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {
    impl->filter.world = this;
    // Goes in before any body is added, because pairs are filtered when they form.
    impl->world.getPairCache()->setOverlapFilterCallback(&impl->filter);
    impl->world.setGravity(btVector3(0, -9.81f, 0));
}

// Bullet holds raw pointers to objects that the bodies own, so each is taken out while it still
// exists.
PhysicsWorld::~PhysicsWorld() {
    for (auto& [id, body] : bodies) impl->world.removeCollisionObject(body->object.get());
}

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() const {
    return impl->world;
}

const btCollisionObject* PhysicsWorld::BulletObject(BodyId id) const {
    const Body* body = Find(id);
    return body ? body->object.get() : nullptr;
}

// Relies on the user pointer that Rebuild sets. A null object, or one without a body such as a
// query's probe, gives kNoBody.
BodyId PhysicsWorld::IdOf(const btCollisionObject* object) {
    const auto* body = object ? static_cast<const Body*>(object->getUserPointer()) : nullptr;
    return body ? body->id : kNoBody;
}

// Null for an unknown id. The public calls test for that, so a call with the id of a removed body
// does nothing or returns a default.
PhysicsWorld::Body* PhysicsWorld::Find(BodyId body) const {
    const auto it = bodies.find(body);
    return it == bodies.end() ? nullptr : it->second.get();
}

bool PhysicsWorld::Contains(BodyId body) const {
    return Find(body) != nullptr;
}

// Returns kNoBody for an unusable shape or position, and then nothing has been stored. Otherwise
// the body goes into the map first and is then put on its layer list, into Bullet and, if needed,
// on the off-pivot list.
BodyId PhysicsWorld::Add(const BodyDesc& desc) {
    if (!desc.shape.IsValid() || !Finite(desc.position)) return kNoBody;
    auto body = std::make_unique<Body>();
    body->id = nextId++;
    body->kind = desc.kind;
    body->trigger = desc.isTrigger;
    body->order = desc.order;
    // Zero, negative, NaN or infinite mass falls back to 1.
    body->mass = desc.mass > 0 && std::isfinite(desc.mass) ? desc.mass : 1.0f;
    body->useGravity = desc.useGravity;
    body->user = desc.user;
    body->desc = desc.shape;
    // Bullet cannot simulate a triangle mesh body; it stays where it is placed.
    if (desc.shape.kind == PhysicsShape::Kind::Mesh && body->kind == BodyKind::Dynamic)
        body->kind = BodyKind::Kinematic;
    // The reference outlives the move below, since moving the unique_ptr leaves the body itself
    // where it is.
    Body& ref = *body;
    bodies.emplace(ref.id, std::move(body));
    SetBodyLayer(ref, desc.layer);
    Rebuild(ref, desc.position, desc.rotation);
    ListPivot(ref);
    return ref.id;
}

// True when the pivot may lie outside the body's bounding box, so that a search by boxes and cones
// could miss it.
bool PhysicsWorld::OffPivot(const Body& body) {
    return !body.pivotAtCentre || body.desc.kind == PhysicsShape::Kind::Mesh;
}

// Erasing first keeps a body on the list at most once. Must run again after a change of the shape
// or of the pivot flag.
void PhysicsWorld::ListPivot(Body& body) {
    std::erase(offPivot, &body);
    if (OffPivot(body)) offPivot.push_back(&body);
}

void PhysicsWorld::SetPivotAtCentre(BodyId id, bool atCentre) {
    Body* body = Find(id);
    if (!body || body->pivotAtCentre == atCentre) return;
    body->pivotAtCentre = atCentre;
    ListPivot(*body);
}

void PhysicsWorld::SetBodyLayer(Body& body, int layer) {
    // A layer of -1 marks a body that is on no list yet.
    if (body.layer >= 0) std::erase(layerBodies[body.layer], &body);
    // Keeps the layer usable as an index and as a shift in a 32-bit mask; layer 40 becomes 31.
    body.layer = std::clamp(layer, 0, 31);
    layerBodies[body.layer].push_back(&body);
}

// Makes the Bullet shape and object of the body from its description and kind, and puts it
// into the world at the given pose.
void PhysicsWorld::Rebuild(Body& body, const glm::vec3& position, const glm::quat& rotation) {
    btVector3 inertia(0, 0, 0);
    glm::vec3 velocity{0.0f}, angular{0.0f};
    // On a rebuild the old object's velocities are saved for the new one, and the old object
    // leaves the world before its shape is replaced.
    if (body.object) {
        if (btRigidBody* rb = body.rigid()) {
            velocity = ToGlm(rb->getLinearVelocity());
            angular = ToGlm(rb->getAngularVelocity());
        }
        impl->world.removeCollisionObject(body.object.get());
    }

    const PhysicsShape& s = body.desc;
    switch (s.kind) {
        case PhysicsShape::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
            const float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
            // A margin of 0.04 would swallow a very thin box, so it is held to half the smallest
            // half extent: 0.02 gives a margin of 0.01, while 0.5 keeps 0.04.
            box->setMargin(std::min(0.04f, smallest * 0.5f));
            body.shape = std::move(box);
            break;
        }
        case PhysicsShape::Kind::Sphere:
            body.shape = std::make_unique<btSphereShape>(s.radius);
            break;
        case PhysicsShape::Kind::Capsule: {
            // Bullet wants the length between the cap centres and not the full height: height 2
            // with radius 0.5 gives 1.
            const float cylinder = std::max(0.0f, s.height - 2.0f * s.radius);
            if (s.axis == 0)
                body.shape = std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
            else if (s.axis == 2)
                body.shape = std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
            else
                body.shape = std::make_unique<btCapsuleShape>(s.radius, cylinder);
            break;
        }
        case PhysicsShape::Kind::Mesh: {
            // Bullet's array type asks for non-const pointers. It refers to the soup's arrays
            // without copying them, so the description has to keep the mesh alive as long as the
            // shape.
            auto* mesh = const_cast<TriangleSoup*>(s.mesh.get());
            body.meshData = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(mesh->indices.size() / 3),
                reinterpret_cast<int*>(mesh->indices.data()), 3 * sizeof(uint32_t),
                static_cast<int>(mesh->vertices.size()),
                reinterpret_cast<btScalar*>(mesh->vertices.data()), sizeof(glm::vec3));
            body.shape = std::make_unique<btBvhTriangleMeshShape>(body.meshData.get(), true);
            break;
        }
    }

    btTransform pose(ToBt(rotation), ToBt(position));
    if (body.kind == BodyKind::Dynamic || body.kind == BodyKind::Kinematic) {
        // A mass of zero tells Bullet that forces and contacts do not move the body.
        const float mass = body.kind == BodyKind::Dynamic ? body.mass : 0.0f;
        if (mass > 0) body.shape->calculateLocalInertia(mass, inertia);
        // There is no motion state, so the pose lives in the object's own world transform, which
        // Position and Rotation read.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body.shape.get(), inertia);
        info.m_startWorldTransform = pose;
        auto rb = std::make_unique<btRigidBody>(info);
        if (body.kind == BodyKind::Kinematic) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Keeps the body awake, so each step refreshes its bounds.
            rb->setActivationState(DISABLE_DEACTIVATION);
        } else {
            rb->setLinearVelocity(ToBt(velocity));
            rb->setAngularVelocity(ToBt(angular));
            // Fast small bodies (bullets) sweep their motion instead of tunnelling.
            const btVector3 half = [&] {
                btVector3 lo, hi;
                body.shape->getAabb(btTransform::getIdentity(), lo, hi);
                return (hi - lo) * 0.5f;
            }();
            const float smallest = std::min({half.x(), half.y(), half.z()});
            // A body that moves further than the threshold in one step is swept as a sphere small
            // enough to fit inside it. A sphere of radius 0.1 gets a threshold of 0.05 and a swept
            // radius of 0.08.
            rb->setCcdMotionThreshold(smallest * 0.5f);
            rb->setCcdSweptSphereRadius(smallest * 0.8f);
        }
        body.object = std::move(rb);
    } else {
        body.object = std::make_unique<btCollisionObject>();
        body.object->setCollisionShape(body.shape.get());
        body.object->setWorldTransform(pose);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        // A Mover carries the kinematic flag without being a rigid body. Not being flagged static,
        // it has its bounds refreshed in each step.
        if (body.kind == BodyKind::Mover) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        body.object->setCollisionFlags(flags);
        body.object->setActivationState(DISABLE_DEACTIVATION);
    }
    if (body.trigger)
        body.object->setCollisionFlags(body.object->getCollisionFlags() |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Must be set before Insert, because the filter reads the body from it as soon as pairs form.
    body.object->setUserPointer(&body);
    body.object->setUserIndex(static_cast<int>(body.id));
    // A new object starts with an empty ignore list, so the recorded ignores are applied again,
    // both ways, before the object enters the world.
    for (BodyId other : body.ignored)
        if (Body* o = Find(other)) {
            body.object->setIgnoreCollisionCheck(o->object.get(), true);
            o->object->setIgnoreCollisionCheck(body.object.get(), true);
        }
    Insert(body);
}

// Each body gets the same group and a full mask, because PhysicsFilter decides on pairs. Bullet's
// default groups for rigid bodies would sort them into static and moving ones first. Layers play
// no part here; the queries test them.
void PhysicsWorld::Insert(Body& body) {
    const int group = btBroadphaseProxy::DefaultFilter;
    const int mask = btBroadphaseProxy::AllFilter;
    if (btRigidBody* rb = body.rigid()) {
        impl->world.addRigidBody(rb, group, mask);
        if (body.kind == BodyKind::Dynamic) {
            // Comes after the add, since adding a rigid body gives it the world's gravity and
            // would undo the body's own setting.
            rb->setGravity(body.useGravity ? impl->world.getGravity() : btVector3(0, 0, 0));
            rb->activate(true);
        }
    } else {
        impl->world.addCollisionObject(body.object.get(), group, mask);
    }
}

// Takes the body out and returns, sorted, the ids it was touching as a trigger pair, so the caller
// can report those exits. An unknown id gives an empty list.
std::vector<BodyId> PhysicsWorld::Remove(BodyId id) {
    std::vector<BodyId> partners;
    Body* body = Find(id);
    if (!body) return partners;
    for (auto it = touching.begin(); it != touching.end();) {
        const BodyId lo = static_cast<BodyId>(it->first >> 32);
        const BodyId hi = static_cast<BodyId>(it->first & 0xffffffffu);
        if (lo != id && hi != id) {
            ++it;
            continue;
        }
        // Solid pairs are dropped without a word, as TrackPairs reports no exit for them either.
        if (it->second.trigger) partners.push_back(lo == id ? hi : lo);
        it = touching.erase(it);
    }
    std::sort(partners.begin(), partners.end());
    // Exits of a removed body are the caller's to report; drop any still queued events of it.
    std::erase_if(events, [id](const ContactEvent& e) { return e.a == id || e.b == id; });
    // The partners' ignore lists refer to this body's object, so they are cleared while it still
    // exists.
    for (BodyId other : body->ignored)
        if (Body* o = Find(other)) {
            o->object->setIgnoreCollisionCheck(body->object.get(), false);
            std::erase(o->ignored, id);
        }
    impl->world.removeCollisionObject(body->object.get());
    std::erase(layerBodies[body->layer], body);
    std::erase(offPivot, body);
    // Destroys the body, so this comes after Bullet and both lists have let go of it; the pointer
    // must not be used afterwards.
    bodies.erase(id);
    return partners;
}

void PhysicsWorld::SetPose(BodyId id, const glm::vec3& position, const glm::quat& rotation) {
    Body* body = Find(id);
    if (!body || !Finite(position)) return;
    const btTransform pose(ToBt(rotation), ToBt(position));
    btCollisionObject& object = *body->object;
    // Once set, the flag stays set, even through a rebuild. TriggerPairReportable uses it to let
    // two static triggers meet.
    if (body->kind == BodyKind::Static && !body->moved) {
        const btTransform& old = object.getWorldTransform();
        body->moved =
            !(old.getOrigin() == pose.getOrigin()) || !(old.getRotation() == pose.getRotation());
    }
    object.setWorldTransform(pose);
    if (body->kind == BodyKind::Dynamic) {
        // Replaces the old place in Bullet's interpolation pose as well, then wakes the body so
        // that it reacts to its new surroundings. Its velocity is kept.
        object.setInterpolationWorldTransform(pose);
        object.activate(true);
    }
    // Steps skip static bodies, so their bounds would stay at the old place without this. The
    // update may form new pairs at once, which is why the moved flag is settled earlier.
    impl->world.updateSingleAabb(&object);
}

// An unknown id gives the origin, which is also a valid position; ask Contains to tell the two
// apart.
glm::vec3 PhysicsWorld::Position(BodyId id) const {
    const Body* body = Find(id);
    return body ? ToGlm(body->object->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::Rotation(BodyId id) const {
    const Body* body = Find(id);
    return body ? ToGlm(body->object->getWorldTransform().getRotation())
                : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

bool PhysicsWorld::SetShape(BodyId id, const PhysicsShape& shape) {
    Body* body = Find(id);
    if (!body || !shape.IsValid()) return false;
    // A copy and not a reference, because Rebuild destroys the object that holds the pose.
    const btTransform pose = body->object->getWorldTransform();
    body->desc = shape;
    Rebuild(*body, ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
    // Changing to or from a mesh can change whether the body counts as off its pivot.
    ListPivot(*body);
    return true;
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    if (Body* body = Find(id)) SetBodyLayer(*body, layer);
}

void PhysicsWorld::SetTrigger(BodyId id, bool isTrigger) {
    Body* body = Find(id);
    if (!body || body->trigger == isTrigger) return;
    body->trigger = isTrigger;
    const btTransform pose = body->object->getWorldTransform();
    // Taking the object out and putting it back makes the broadphase form its pairs anew, so the
    // filter judges them by the new flag.
    Rebuild(*body, ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* body = Find(id);
    // Written as a negated comparison so that NaN is refused too. An unchanged mass returns early
    // and spares a rebuild.
    if (!body || !(mass > 0) || !std::isfinite(mass) || body->mass == mass) return;
    body->mass = mass;
    if (body->kind != BodyKind::Dynamic) return;
    const btTransform pose = body->object->getWorldTransform();
    // The inertia depends on the mass, so the object is made again; Rebuild carries the velocities
    // over.
    Rebuild(*body, ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Body* body = Find(id);
    if (!body) return;
    body->useGravity = useGravity;
    // Kinematic bodies are rigid bodies to Bullet as well, so the kind is checked separately.
    if (btRigidBody* rb = body->rigid(); rb && body->kind == BodyKind::Dynamic)
        rb->setGravity(useGravity ? impl->world.getGravity() : btVector3(0, 0, 0));
}

void PhysicsWorld::SetVelocity(BodyId id, const glm::vec3& velocity) {
    Body* body = Find(id);
    if (!body || !Finite(velocity)) return;
    if (btRigidBody* rb = body->rigid(); rb && body->kind == BodyKind::Dynamic) {
        rb->setLinearVelocity(ToBt(velocity));
        // Bullet does not move a sleeping body, so a new velocity would do nothing without this.
        rb->activate(true);
    }
}

// Zero for an unknown id and for Static and Mover bodies, which have no velocity in Bullet.
glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    const Body* body = Find(id);
    const btRigidBody* rb = body ? body->rigid() : nullptr;
    return rb ? ToGlm(rb->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& velocity) {
    Body* body = Find(id);
    if (!body || !Finite(velocity)) return;
    if (btRigidBody* rb = body->rigid(); rb && body->kind == BodyKind::Dynamic) {
        rb->setAngularVelocity(ToBt(velocity));
        rb->activate(true);
    }
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const Body* body = Find(id);
    const btRigidBody* rb = body ? body->rigid() : nullptr;
    return rb ? ToGlm(rb->getAngularVelocity()) : glm::vec3(0.0f);
}

BodyKind PhysicsWorld::Kind(BodyId id) const {
    const Body* body = Find(id);
    return body ? body->kind : BodyKind::Static;
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const Body* body = Find(id);
    return body && body->trigger;
}

int PhysicsWorld::Layer(BodyId id) const {
    const Body* body = Find(id);
    return body ? body->layer : 0;
}

void* PhysicsWorld::User(BodyId id) const {
    const Body* body = Find(id);
    return body ? body->user : nullptr;
}

void PhysicsWorld::IgnorePair(BodyId a, BodyId b, bool ignore) {
    Body* first = Find(a);
    Body* second = Find(b);
    if (!first || !second || first == second) return;
    first->object->setIgnoreCollisionCheck(second->object.get(), ignore);
    second->object->setIgnoreCollisionCheck(first->object.get(), ignore);
    // Erased before it may be added again, so repeated calls leave at most one entry on each side.
    std::erase(first->ignored, b);
    std::erase(second->ignored, a);
    if (ignore) {
        first->ignored.push_back(b);
        second->ignored.push_back(a);
        btBroadphaseProxy* p0 = first->object->getBroadphaseHandle();
        btBroadphaseProxy* p1 = second->object->getBroadphaseHandle();
        // A pair already in the cache is not put to the filter again, so it is removed by hand
        // together with its contacts.
        if (p0 && p1) impl->world.getPairCache()->removeOverlappingPair(p0, p1, &impl->dispatcher);
    } else {
        // While ignored, the pair was refused by the filter. Making one body's broadphase entry
        // anew lets it be found again, and one side is enough.
        impl->world.refreshBroadphaseProxy(first->object.get());
    }
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    impl->world.setGravity(ToBt(gravity));
    // Bullet passes new gravity to awake bodies only and knows nothing of useGravity, so each
    // Dynamic body is set here.
    for (auto& [id, body] : bodies)
        if (btRigidBody* rb = body->rigid(); rb && body->kind == BodyKind::Dynamic)
            rb->setGravity(body->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
}

// Asked by the filter when a pair forms and again by TrackPairs before it counts as touching, so
// both follow one rule.
bool PhysicsWorld::TriggerPairReportable(const Body& a, const Body& b) const {
    if (!a.trigger && !b.trigger) return false;
    // A rigid body or a character meets triggers; two triggers meet once either has moved;
    // a solid collider without a body never fires one, moved or not.
    if (a.kind != BodyKind::Static || b.kind != BodyKind::Static) return true;
    return a.trigger && b.trigger && (a.moved || b.moved);
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // With zero substeps Bullet takes a single step of exactly dt. It saves up no time and does
    // not interpolate, so the poses read afterwards are the simulated ones.
    impl->world.stepSimulation(dt, 0, dt);
    TrackPairs();
}

// Gathers the pairs that touch after this step from two sources, Bullet's contact manifolds and
// the capsule trigger pairs measured here. It then compares them with the touching map to find
// enters and exits, and finally puts the new set in the map's place.
void PhysicsWorld::TrackPairs() {
    struct Touch {
        bool trigger;
        glm::vec3 point, normal;
    };
    std::unordered_map<uint64_t, Touch> now;
    const int manifolds = impl->dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = impl->dispatcher.getManifoldByIndexInternal(i);
        const auto* a = static_cast<const Body*>(m->getBody0()->getUserPointer());
        const auto* b = static_cast<const Body*>(m->getBody1()->getUserPointer());
        if (!a || !b || m->getNumContacts() == 0) continue;
        const bool trigger = a->trigger || b->trigger;
        if (trigger ? !TriggerPairReportable(*a, *b)
                    : a->kind != BodyKind::Dynamic && b->kind != BodyKind::Dynamic)
            continue;
        const uint64_t key = PairKey(a->id, b->id);
        // The wider limit applies to pairs that already touch. A gap of 0.005 keeps such a pair
        // together but does not start a new one.
        const float limit = touching.contains(key) ? kKeepTouching : 0.0f;
        int deepest = -1;
        for (int p = 0; p < m->getNumContacts(); ++p)
            if (m->getContactPoint(p).getDistance() <= limit &&
                (deepest < 0 ||
                 m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance()))
                deepest = p;
        // Bullet keeps points for shapes that are merely close, so a manifold can have points and
        // still not count.
        if (deepest < 0) continue;
        const btManifoldPoint& point = m->getContactPoint(deepest);
        // The normal points from body1 to body0; events give it from b (higher id) to a.
        glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
        // If body0 has id 9 and body1 id 4, the normal points towards 9; turned round, it points
        // towards 4, the lower id, as the events promise.
        if (a->id > b->id) normal = -normal;
        now.emplace(key, Touch{trigger, ToGlm(point.getPositionWorldOnB()), normal});
    }
    // The second source: pairs that Dispatcher held back have no manifold, so they are read from
    // the broadphase and measured one by one.
    const btBroadphasePairArray& pairs = impl->world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        const auto* a = static_cast<const Body*>(o0->getUserPointer());
        const auto* b = static_cast<const Body*>(o1->getUserPointer());
        if (!a || !b || !TouchTestedByWorld(*a, *b) || !TriggerPairReportable(*a, *b) ||
            !o0->checkCollideWith(o1) || !o1->checkCollideWith(o0))
            continue;
        const uint64_t key = PairKey(a->id, b->id);
        const float limit = touching.contains(key) ? kKeepTouching : 0.0f;
        // These touches carry no contact point or normal; both stay zero.
        if (SurfaceDistance(*a, *b) <= limit) now.emplace(key, Touch{true, {}, {}});
    }

    std::vector<ContactEvent> found;
    for (const auto& [key, touch] : now) {
        if (touching.contains(key)) continue;
        const BodyId lo = static_cast<BodyId>(key >> 32);
        const BodyId hi = static_cast<BodyId>(key & 0xffffffffu);
        // The velocities are read after the step, so they already include what the contacts did to
        // the bodies.
        ContactEvent e{
            touch.trigger ? ContactEvent::Kind::TriggerEnter : ContactEvent::Kind::CollisionEnter,
            lo,
            hi,
            touch.point,
            touch.normal,
            Velocity(lo) - Velocity(hi)};
        found.push_back(e);
    }
    for (const auto& [key, state] : touching) {
        // A solid pair that parts is forgotten without an event.
        if (now.contains(key) || !state.trigger) continue;
        found.push_back(ContactEvent{ContactEvent::Kind::TriggerExit,
                                     static_cast<BodyId>(key >> 32),
                                     static_cast<BodyId>(key & 0xffffffffu)});
    }
    // The maps have no dependable order, so sorting by lower id, higher id and kind makes the
    // order of events repeatable.
    std::sort(found.begin(), found.end(), [](const ContactEvent& x, const ContactEvent& y) {
        return std::tie(x.a, x.b, x.kind) < std::tie(y.a, y.b, y.kind);
    });
    // Appended, so the events of several steps wait in step order until they are taken.
    events.insert(events.end(), found.begin(), found.end());

    // Replaced last, because the limits, enters and exits above all need the previous step's
    // pairs.
    touching.clear();
    for (const auto& [key, touch] : now) touching.emplace(key, PairState{touch.trigger});
}

// The swap leaves the queue empty, so events queued while the caller works through the list belong
// to the next call.
std::vector<ContactEvent> PhysicsWorld::TakeEvents() {
    std::vector<ContactEvent> taken;
    taken.swap(events);
    return taken;
}

namespace {

// Keeps the nearest hit from two sources, its own box and sphere test and Bullet's cast for the
// other shapes. Both lower the same closest fraction, so each one bounds the other.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const glm::vec3 origin;
    const btVector3 from, to;
    const uint32_t layerMask;
    const bool hitTriggers;
    // Boxes and spheres are met here, in the filter, so Bullet's general convex cast never
    // runs for them; the filter is const to Bullet, the nearest hit is not.
    mutable btVector3 normal;

    RayCallback(const glm::vec3& origin, const glm::vec3& end, uint32_t layerMask, bool hitTriggers)
        : origin(origin),
          from(ToBt(origin)),
          to(ToBt(end)),
          layerMask(layerMask),
          hitTriggers(hitTriggers) {
        // Mesh triangles met from behind are passed through.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Bullet shortens the rest of the cast to the fraction returned.
        return result.m_hitFraction;
    }
};

}  // namespace

// Layer, trigger and start-inside tests run before Bullet's narrow phase for each candidate.
bool RayCallback::needsCollision(btBroadphaseProxy* proxy) const {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* body = static_cast<const PhysicsWorld::Body*>(object->getUserPointer());
    if (!body || !(layerMask & (1u << body->layer))) return false;
    if (body->trigger && !hitTriggers) return false;
    if (body->Contains(origin)) return false;
    bool exact = false;
    float fraction = 1;
    btVector3 met;
    // A nearer hit replaces the earlier one; the order in which bodies come up does not matter.
    if (body->MeetsRay(from, to, exact, fraction, met) && fraction < m_closestHitFraction) {
        auto& self = const_cast<RayCallback&>(*this);
        self.m_closestHitFraction = fraction;
        self.m_collisionObject = object;
        normal = met;
    }
    // False for boxes and spheres, hit or missed, since they are settled already; true sends
    // capsules and meshes on to Bullet.
    return !exact;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           uint32_t layerMask, bool hitTriggers, RayHit& hit) const {
    // A NaN distance fails this test, while an infinite one passes and is cut below.
    if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0)) return false;
    const float length = glm::length(direction);
    if (length < 1e-6f) return false;
    const glm::vec3 dir = direction / length;
    // An infinite ray is cut at a distance Bullet still handles precisely.
    const float distance = std::min(maxDistance, 1e5f);
    const glm::vec3 end = origin + dir * distance;
    RayCallback callback(origin, end, layerMask, hitTriggers);
    impl->world.rayTest(ToBt(origin), ToBt(end), callback);
    if (!callback.hasHit()) return false;
    hit.body = IdOf(callback.m_collisionObject);
    // The fraction is of the cut length: 0.25 of a ray of 40 is a distance of 10.
    hit.distance = callback.m_closestHitFraction * distance;
    hit.point = origin + dir * hit.distance;
    hit.normal = ToGlm(callback.normal.normalized());
    return true;
}

namespace {

// Whether the cone holds the point (the apex itself is outside).
bool ConeHolds(const PivotCone& cone, const btVector3& point) {
    const btVector3 v = point - ToBt(cone.apex);
    const btScalar along = v.dot(ToBt(cone.axis));
    // Squaring saves the root but loses the sign, so points behind the apex are refused first.
    // With the axis along z and cosine 0.7, the point (3,0,4) from the apex gives 16 >= 0.49 * 25
    // = 12.25 and is held. The axis must have length 1.
    return along > 0 && along * along >= cone.cosine * cone.cosine * v.length2();
}

// Whether the cone meets the sphere around the box (a test that may say yes wrongly).
bool ConeMeetsBox(const PivotCone& cone, const btVector3& min, const btVector3& max) {
    const btVector3 v = (min + max) * 0.5f - ToBt(cone.apex);
    const btScalar radius = (max - min).length() * 0.5f;
    const btScalar lengthSquared = v.length2();
    if (lengthSquared <= radius * radius) return true;
    const btScalar along = v.dot(ToBt(cone.axis));
    // Rounding can push the difference just below zero, which would make the root NaN.
    const btScalar across = std::sqrt(std::max<btScalar>(0, lengthSquared - along * along));
    // Nearest the apex: the sphere, which does not hold the apex, misses the cone.
    if (along * cone.cosine + across * cone.sine < 0) return false;
    // The left side is how far the sphere's centre lies outside the cone's slanted edge. With
    // cosine 0.8, sine 0.6 and a centre 5 along and 5 across, it is 4 - 3 = 1, so a radius of 2
    // meets the cone and a radius of 0.5 does not.
    return across * cone.cosine - along * cone.sine <= radius;
}

struct CandidateCollector : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& found;
    explicit CandidateCollector(std::vector<const btCollisionObject*>& found) : found(found) {}
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Records whether any contact point is at or below a distance.
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    // A contact counts at or below this distance, so a negative limit asks for real overlap.
    float limit = 0.0f;
    bool touched = false;
    const btCollisionObject* self = nullptr;
    BodyId ignore = kNoBody;
    uint32_t layerMask = kAllLayers;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self) return false;
        const auto* body = object->getUserPointer();
        if (!body) return false;
        const BodyId id = PhysicsWorld::IdOf(object);
        return id != ignore;
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= limit) touched = true;
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::Bounds(BodyId id, glm::vec3& min, glm::vec3& max) const {
    const Body* body = Find(id);
    if (!body) return false;
    btVector3 low, high;
    // Worked out from the shape at its present pose, not read from the broadphase. When the id is
    // unknown, min and max are left as they were.
    body->object->getCollisionShape()->getAabb(body->object->getWorldTransform(), low, high);
    min = ToGlm(low);
    max = ToGlm(high);
    return true;
}

bool PhysicsWorld::Touches(const Body& body, const glm::vec3& centre, float radius,
                           bool hitTriggers) const {
    if (body.trigger && !hitTriggers) return false;
    if (body.desc.kind != PhysicsShape::Kind::Mesh) return body.TouchesSphere(centre, radius);
    // Meshes go through Bullet's contact test with a temporary sphere that does not join the
    // world. A radius of zero is raised to 0.0001 so the sphere keeps some size.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    TouchCallback touch;
    impl->world.contactPairTest(&probe, body.object.get(), touch);
    return touch.touched;
}

// Reports bodies that touch the sphere and have their pivot in at least one cone. Bodies off their
// pivot are reported on touch alone, so a caller that needs the cones to hold for them must check
// that itself. The order of results is not fixed.
void PhysicsWorld::OverlapSphereNearPivots(const glm::vec3& centre, float radius,
                                           const std::vector<PivotCone>& cones, uint32_t layerMask,
                                           bool hitTriggers, std::vector<OverlapBody>& out) const {
    out.clear();
    if (!Finite(centre) || !(radius >= 0) || !std::isfinite(radius)) return;
    const auto report = [&](const Body& body) {
        if ((layerMask & (1u << body.layer)) && Touches(body, centre, radius, hitTriggers))
            out.push_back(
                {body.id, body.user, ToGlm(body.object->getWorldTransform().getOrigin())});
    };
    const btVector3 extent(radius, radius, radius);
    const btVector3 low = ToBt(centre) - extent, high = ToBt(centre) + extent;
    // The broadphase's two trees, walked only where a cone passes: a body whose pivot is
    // its shape's centre has that pivot inside its box.
    std::vector<const btDbvtNode*>& stack = nodeStack;
    for (const btDbvt& tree : impl->broadphase.m_sets) {
        if (!tree.m_root) continue;
        // The stack is a member, so its memory is reused from query to query.
        stack.assign(1, tree.m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            const btVector3& min = node->volume.Mins();
            const btVector3& max = node->volume.Maxs();
            // Parts of the tree whose box misses the sphere's box are dropped with everything
            // below them.
            if (!TestAabbAgainstAabb2(min, max, low, high)) continue;
            // With no cones at all every node is dropped, and the off-pivot bodies alone remain.
            if (std::none_of(cones.begin(), cones.end(),
                             [&](const PivotCone& cone) { return ConeMeetsBox(cone, min, max); }))
                continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
                continue;
            }
            const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* body = static_cast<const Body*>(object->getUserPointer());
            if (!body || OffPivot(*body)) continue;  // those are all tried below
            const btVector3& pivot = object->getWorldTransform().getOrigin();
            // The box test above may let too much through; this is the exact one.
            if (std::any_of(cones.begin(), cones.end(),
                            [&](const PivotCone& cone) { return ConeHolds(cone, pivot); }))
                report(*body);
        }
    }
    for (const Body* body : offPivot) report(*body);
}

// Fills overlapTouching with the touching bodies in no set order. The two public sphere overlaps
// read it straight afterwards, and the next overlap overwrites it.
void PhysicsWorld::CollectTouching(const glm::vec3& centre, float radius, uint32_t layerMask,
                                   bool hitTriggers) const {
    // Hides the member map of the same name, which holds the pairs between bodies and is not used
    // here.
    std::vector<const Body*>& touching = overlapTouching;
    touching.clear();
    if (!Finite(centre) || !(radius >= 0) || !std::isfinite(radius)) return;
    const auto touches = [&](const Body& body) {
        return Touches(body, centre, radius, hitTriggers);
    };
    // Few bodies on the asked layers (the player's alone, say): each is cheaper to test than
    // the broadphase is to walk.
    constexpr size_t kDirectLimit = 16;
    size_t onLayers = 0;
    // Stops counting once past the limit, as the exact number no longer matters.
    for (int layer = 0; layer < 32 && onLayers <= kDirectLimit; ++layer)
        if (layerMask & (1u << layer)) onLayers += layerBodies[layer].size();
    // A layer holding three bodies, asked for alone, costs three touch tests and no tree walk.
    // Each body is on one layer list, so it is found once.
    if (onLayers <= kDirectLimit) {
        for (int layer = 0; layer < 32; ++layer)
            if (layerMask & (1u << layer))
                for (const Body* body : layerBodies[layer])
                    if (touches(*body)) touching.push_back(body);
        return;
    }
    std::vector<const btCollisionObject*>& candidates = overlapCandidates;
    candidates.clear();
    CandidateCollector collector(candidates);
    const btVector3 extent(radius, radius, radius);
    // Finds bodies by their boxes alone; layer, trigger flag and true shape are tested in the loop
    // below.
    impl->broadphase.aabbTest(ToBt(centre) - extent, ToBt(centre) + extent, collector);
    for (const btCollisionObject* object : candidates) {
        const auto* body = static_cast<const Body*>(object->getUserPointer());
        if (body && (layerMask & (1u << body->layer)) && touches(*body)) touching.push_back(body);
    }
}

void PhysicsWorld::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                 bool hitTriggers, std::vector<BodyId>& out) const {
    out.clear();
    CollectTouching(centre, radius, layerMask, hitTriggers);
    // Makes the result independent of which way the bodies were collected; the id settles equal
    // orders.
    std::sort(overlapTouching.begin(), overlapTouching.end(), [](const Body* a, const Body* b) {
        return std::tie(a->layer, a->order, a->id) < std::tie(b->layer, b->order, b->id);
    });
    for (const Body* body : overlapTouching) out.push_back(body->id);
}

// Skips the sort and hands out the user pointer and position with each id, so the caller needs no
// further lookup.
void PhysicsWorld::OverlapSphereAnyOrder(const glm::vec3& centre, float radius, uint32_t layerMask,
                                         bool hitTriggers, std::vector<OverlapBody>& out) const {
    out.clear();
    CollectTouching(centre, radius, layerMask, hitTriggers);
    for (const Body* body : overlapTouching)
        out.push_back({body->id, body->user, ToGlm(body->object->getWorldTransform().getOrigin())});
}

bool PhysicsWorld::CheckCapsule(const glm::vec3& point0, const glm::vec3& point1, float radius,
                                uint32_t layerMask, BodyId ignore) const {
    if (!Finite(point0) || !Finite(point1) || !(radius > 0) || !std::isfinite(radius)) return false;
    const glm::vec3 axis = point1 - point0;
    const float length = glm::length(axis);
    // The points are the centres of the end caps, which is how Bullet measures the length too.
    // Points (0,0.5,0) and (0,1.5,0) with radius 0.5 give length 1 and a capsule from y = 0 to y =
    // 2.
    btCapsuleShape capsule(radius, length);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // Bullet's capsule stands along y, so it is turned onto the segment. Equal points have no
    // direction and keep the identity rotation.
    if (length > 1e-6f) rotation = glm::rotation(glm::vec3(0, 1, 0), axis / length);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(btTransform(ToBt(rotation), ToBt((point0 + point1) * 0.5f)));

    struct Callback : TouchCallback {
        const PhysicsWorld* world = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!TouchCallback::needsCollision(proxy)) return false;
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const BodyId id = PhysicsWorld::IdOf(object);
            // Triggers do not block a capsule, and the layer mask is applied here, as the base
            // class does not look at it.
            return !world->IsTrigger(id) && (layerMask & (1u << world->Layer(id)));
        }
    } callback;
    callback.world = this;
    callback.self = &probe;
    callback.ignore = ignore;
    callback.layerMask = layerMask;
    // Slightly below zero, so a capsule that merely rests against a floor or wall does not count
    // as blocked.
    callback.limit = -1e-4f;
    impl->world.contactTest(&probe, callback);
    return callback.touched;
}

}  // namespace engine
