/*
 * Moves an upright capsule through the physics world by sweeping it ahead and stopping a skin's
 * width short of what it hits. A move first pushes the capsule out of overlaps, then rises, slides
 * sideways and settles down, and is tried again without the step when the first try finds no
 * walkable ground. The sweeps work on positions passed along by value; the stored centre and the
 * physics body change together in Place. The grounded result of one move decides whether the next
 * may step up.
 */
#include "engine/physics/CharacterMover.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics/BulletMath.h"

namespace engine {

namespace {

// Each pass can bend the motion once, as a corner between two walls needs; motion left after the
// last pass is dropped.
constexpr int kSlideIterations = 5;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Solid bodies in front of the motion; triggers, the mover itself and ignored pairs are skipped,
// and so are surfaces the capsule is already leaving (their normal faces along the motion).
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    const PhysicsWorld* world = nullptr;
    btVector3 direction;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    // Replaces Bullet's own group and mask test. Both objects are asked because each keeps its own
    // list of ignored partners.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self || !object->getUserPointer()) return false;
        if (self && (!self->checkCollideWith(object) || !object->checkCollideWith(self)))
            return false;
        return !world->IsTrigger(PhysicsWorld::IdOf(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? result.m_hitNormalLocal
                                : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                      result.m_hitNormalLocal;
        // Walking level over a floor gives a dot product of 0, so the floor does not block the
        // walk. Returning the unchanged fraction keeps the search open for other hits.
        if (n.dot(direction) > -1e-3f) return m_closestHitFraction;
        if (result.m_hitFraction < m_closestHitFraction) {
            // Fraction, normal and point change together so that they describe the same nearest
            // hit.
            m_closestHitFraction = result.m_hitFraction;
            normal = n;
            point = result.m_hitPointLocal;
        }
        return m_closestHitFraction;
    }
};

// Keeps the single deepest contact as the way out. Adding up all contacts would push too far where
// several touch the same surface; Depenetrate repeats the test for the rest.
struct PushCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    const PhysicsWorld* world = nullptr;
    glm::vec3 push{0.0f};
    float deepest = 0.0f;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self || !object->getUserPointer()) return false;
        // Needs a self that is not null, which Depenetrate checks before testing.
        if (!self->checkCollideWith(object) || !object->checkCollideWith(self)) return false;
        return !world->IsTrigger(PhysicsWorld::IdOf(object));
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet gives overlap as a negative distance.
        const float depth = -point.getDistance();
        if (depth <= 1e-4f) return 0;
        // The normal points from the second object towards the first.
        glm::vec3 n = ToGlm(point.m_normalWorldOnB);
        // When the capsule is the second object the normal leads into the other body, so it is
        // turned round to lead the capsule out.
        if (a->getCollisionObject() != self) n = -n;
        if (depth > deepest) {
            deepest = depth;
            push = n * depth;
        }
        return 0;
    }
};

}  // namespace

CharacterMover::CharacterMover(PhysicsWorld& world, const glm::vec3& centre,
                               const CharacterMoverSettings& settings)
    : world(world), settings(settings), centre(centre) {
    SetShape(settings.radius, settings.height);
}

CharacterMover::~CharacterMover() {
    if (body != kNoBody) world.Remove(body);
}

void CharacterMover::SetSettings(const CharacterMoverSettings& value) {
    // Compared before the settings are replaced. The stored sizes are the ones SetShape clamped,
    // so height 0.6 with radius 0.5, stored as 1, counts as a change.
    const bool reshaped = value.radius != settings.radius || value.height != settings.height;
    settings = value;
    if (reshaped || body == kNoBody)
        SetShape(value.radius, value.height);
    else
        world.SetLayer(body, value.layer);
}

// The centre is left where it is, so growing from height 1 to 2 puts the feet 0.5 lower.
void CharacterMover::SetShape(float radius, float height) {
    settings.radius = std::max(radius, 1e-3f);
    settings.height = std::max(height, 2.0f * settings.radius);
    PhysicsShape shape;
    shape.kind = PhysicsShape::Kind::Capsule;
    shape.radius = settings.radius;
    shape.height = settings.height;
    if (body != kNoBody && world.SetShape(body, shape)) {
        world.SetLayer(body, settings.layer);
        return;
    }
    BodyDesc desc;
    desc.shape = shape;
    desc.position = centre;
    desc.kind = BodyKind::Mover;
    desc.layer = settings.layer;
    desc.user = settings.user;
    body = world.Add(desc);
}

bool CharacterMover::Walkable(const glm::vec3& normal) const {
    // A steeper surface has a smaller upward part: a limit of 45 degrees asks for about 0.707,
    // which a floor (1) passes and a ceiling (negative) does not. The small allowance accepts a
    // slope exactly at the limit.
    return normal.y >= std::cos(glm::radians(std::clamp(settings.slopeLimit, 0.0f, 90.0f))) - 1e-4f;
}

// The rounded bottom meets a ledge's edge at a slant; the face under the contact point tells
// a step's top (walkable) from a steep slope. An edge above `highest` is too tall a step.
bool CharacterMover::WalkableAt(const Hit& hit, float highest) const {
    if (Walkable(hit.normal)) return true;
    if (hit.point.y > highest) return false;
    // Horizontally into the ledge, against the hit normal. A normal with no sideways part gives no
    // direction to look in.
    glm::vec3 inward(-hit.normal.x, 0.0f, -hit.normal.z);
    if (glm::length(inward) < 1e-4f) return false;
    inward = glm::normalize(inward) * 0.02f;
    RayHit below;
    // The ray starts 0.02 inside the edge and 0.05 above it and reaches 0.05 below it, enough to
    // meet the top face. The capsule's own body does not count as ground.
    return world.Raycast(hit.point + inward + kUp * 0.05f, -kUp, 0.1f, kAllLayers, false, below) &&
           below.body != body && Walkable(below.normal);
}

// Sets the centre and the body together; sweeps start from positions based on the one, contact
// tests read the other. The fixed rotation keeps the capsule upright.
void CharacterMover::Place(const glm::vec3& position) {
    centre = position;
    world.SetPose(body, centre, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Nothing is swept on the way, and the grounded state of the last Move stays.
void CharacterMover::Teleport(const glm::vec3& position) {
    if (!Finite(position)) return;
    Place(position);
}

CharacterMover::Hit CharacterMover::Sweep(const glm::vec3& from, const glm::vec3& to) const {
    Hit hit;
    const glm::vec3 delta = to - from;
    const float length = glm::length(delta);
    // Also keeps the direction below from being divided by zero.
    if (length < 1e-6f) return hit;
    // Bullet wants the length between the cap centres: height 2 and radius 0.5 give 1.
    const float cylinder = std::max(0.0f, settings.height - 2.0f * settings.radius);
    btCapsuleShape capsule(settings.radius, cylinder);
    SweepCallback callback;
    callback.world = &world;
    callback.self = world.BulletObject(body);
    callback.direction = ToBt(delta / length);
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(to));
    world.Bullet().convexSweepTest(&capsule, start, end, callback, 0.0f);
    if (callback.m_closestHitFraction >= 1.0f) return hit;
    hit.hit = true;
    hit.distance = callback.m_closestHitFraction * length;
    hit.normal = ToGlm(callback.normal.normalized());
    hit.point = ToGlm(callback.point);
    return hit;
}

// Moves towards `to` until something is hit, keeping the skin gap to it.
glm::vec3 CharacterMover::SweepTo(const glm::vec3& from, const glm::vec3& to) const {
    const Hit hit = Sweep(from, to);
    if (!hit.hit) return to;
    const glm::vec3 dir = glm::normalize(to - from);
    // With a hit at 0.5 and a skin of 0.01 this travels 0.49; a surface already inside the skin
    // gives 0 rather than a step back.
    return from + dir * std::max(0.0f, hit.distance - settings.skinWidth);
}

// Moves by `delta`, sliding along each surface hit. Steep surfaces count as vertical walls so
// the slide never carries the capsule up them.
glm::vec3 CharacterMover::Slide(glm::vec3 position, const glm::vec3& delta) const {
    glm::vec3 remaining = delta;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float length = glm::length(remaining);
        if (length < 1e-5f) break;
        const glm::vec3 dir = remaining / length;
        const Hit hit = Sweep(position, position + remaining);
        if (!hit.hit) {
            position += remaining;
            break;
        }
        const float travel = std::max(0.0f, hit.distance - settings.skinWidth);
        position += dir * travel;
        glm::vec3 normal = hit.normal;
        if (!Walkable(normal)) {
            normal.y = 0.0f;
            // The surface faces straight down, so there is no sideways direction to slide along.
            if (glm::length(normal) < 1e-4f) break;
            normal = glm::normalize(normal);
        }
        remaining = dir * (length - travel);
        // Takes out the part going into the surface. A level motion of (1, 0, 0) on a walkable
        // ramp with normal (-0.6, 0.8, 0) becomes (0.64, 0.48, 0), which climbs the ramp.
        remaining -= normal * glm::dot(remaining, normal);
        // A climb picked up on a ramp would otherwise go on up the wall behind it: (0.64, 0.48, 0)
        // against a wall facing -X leaves (0, 0.48, 0), cut to nothing here.
        if (delta.y <= 0.0f && !Walkable(hit.normal)) remaining.y = std::min(remaining.y, 0.0f);
    }
    return position;
}

// Pushes the capsule out of solid bodies it overlaps (something moved into it, or it was
// placed inside something).
glm::vec3 CharacterMover::Depenetrate(glm::vec3 position) const {
    const btCollisionObject* self = world.BulletObject(body);
    if (!self) return position;
    for (int i = 0; i < 4; ++i) {
        PushCallback callback;
        callback.self = self;
        callback.world = &world;
        world.Bullet().contactTest(const_cast<btCollisionObject*>(self), callback);
        if (callback.deepest <= 1e-4f) break;
        position += callback.push;
        // The next contact test reads the body's pose, so each push must be placed before testing
        // again. This changes the mover although the method is const.
        const_cast<CharacterMover*>(this)->Place(position);
    }
    return position;
}

glm::vec3 CharacterMover::Move(const glm::vec3& displacement) {
    if (!Finite(displacement) || body == kNoBody) return glm::vec3(0.0f);
    // Taken before Depenetrate, which moves the centre, so that the returned distance includes the
    // push and the caller's object follows it.
    const glm::vec3 start = centre;
    const glm::vec3 origin = Depenetrate(centre);
    const glm::vec3 horizontal(displacement.x, 0.0f, displacement.z);
    const float vertical = displacement.y;
    // Reaches past the skin gap, so a capsule resting one skin above the floor still finds it.
    const float probe = 2.0f * settings.skinWidth + 0.01f;

    // Each attempt: rise (step up or upward motion), slide sideways, then settle down.
    const auto attempt = [&](float stepUp, bool& onGround, glm::vec3& groundNormal) {
        // Each attempt starts from the same point, so a rejected step leaves nothing behind.
        glm::vec3 position = origin;
        float risen = 0.0f;
        if (stepUp > 0.0f) {
            const glm::vec3 up = SweepTo(position, position + kUp * stepUp);
            // A low ceiling may allow less than the full step, and only the height really gained
            // is given back below.
            risen = up.y - position.y;
            position = up;
        }
        if (vertical > 0.0f) position = SweepTo(position, position + kUp * vertical);
        position = Slide(position, horizontal);
        const float down = risen + std::max(0.0f, -vertical);
        const Hit hit = Sweep(position, position - kUp * (down + probe));
        onGround = false;
        groundNormal = glm::vec3(0.0f);
        if (!hit.hit) {
            position -= kUp * down;
        } else {
            // The sweep looks further than the capsule may go: the probe finds ground but does not
            // pull the capsule down to it.
            const float travel = std::clamp(hit.distance - settings.skinWidth, 0.0f, down);
            position -= kUp * travel;
            groundNormal = hit.normal;
            // Measured before the rise, so the step limit counts from where the capsule stood.
            const float feet = origin.y - settings.height * 0.5f;
            // Upward motion does not count as grounded even close above the floor, so a jump
            // leaves the ground at once.
            onGround = vertical <= 0.0f &&
                       WalkableAt(hit, feet + settings.stepOffset + settings.skinWidth);
        }
        return position;
    };

    bool onGround = false;
    glm::vec3 groundNormal{0.0f};
    // Only a capsule that ended its last move on the ground may step, so one in the air does not
    // climb ledges.
    const bool tryStep = grounded && settings.stepOffset > 0.0f && glm::length(horizontal) > 1e-6f;
    glm::vec3 position = attempt(tryStep ? settings.stepOffset : 0.0f, onGround, groundNormal);
    // A step that does not land on walkable ground (a too-steep slope, the air) is not taken.
    if (tryStep && !onGround) position = attempt(0.0f, onGround, groundNormal);
    grounded = onGround;
    Place(position);
    return position - start;
}

bool CharacterMover::Overlaps(const glm::vec3& at, float radius, float height) const {
    // Thinner by the skin so that touching a wall or floor is no overlap. The cap centres use the
    // full radius, so the ends draw in too: height 2, radius 0.5 and skin 0.01 reach 0.99 from the
    // centre.
    const float r = std::max(radius - settings.skinWidth, 1e-3f);
    const float half = std::max(0.0f, height * 0.5f - radius);
    return world.CheckCapsule(at - kUp * half, at + kUp * half, r, kAllLayers, body);
}

}  // namespace engine
