/*
 * Scales a walker's local capsule sizes for the world, leaves the motion to a CharacterMover and
 * puts the distance really travelled back on the object. Move synchronises physics first and only
 * then looks at the mover, whose result also feeds the grounded state and velocity. The overlap
 * test uses the mover when there is one and asks the physics world directly otherwise.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void CharacterController::Reflect(Reflector<CharacterController>& r) {
    r.Field("height", &CharacterController::height)
        .Field("radius", &CharacterController::radius)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("skinWidth", &CharacterController::skinWidth);
}

CharacterController::CharacterController() {
    isCharacter = true;
}
CharacterController::~CharacterController() = default;

glm::vec3 CharacterController::WorldCentre() const {
    return transform().TransformPoint(center);
}

float CharacterController::WorldRadius() const {
    const glm::vec3 s = glm::abs(transform().lossyScale());
    return radius * std::max(s.x, s.z);
}

float CharacterController::WorldHeight() const {
    return std::max(height * std::abs(transform().lossyScale().y), 2.0f * WorldRadius());
}

bool CharacterController::BuildShape(const glm::vec3& scale, PhysicsShape& shape) const {
    shape = PhysicsShape{};
    shape.kind = PhysicsShape::Kind::Capsule;
    const glm::vec3 s = glm::abs(scale);
    shape.radius = radius * std::max(s.x, s.z);
    // The same rule as WorldRadius and WorldHeight: with scale (1, 2, 3), radius 0.5 and height 2
    // become 1.5 and 4.
    shape.height = std::max(height * s.y, 2.0f * shape.radius);
    return radius > 0 && height >= 0 && shape.IsValid();
}

Collider::SizeFields CharacterController::Size() const {
    return {glm::vec4(radius, height, 0.0f, 0.0f)};
}

std::string CharacterController::DescribeSize() const {
    return "radius " + std::to_string(radius) + ", height " + std::to_string(height);
}

void CharacterController::Move(const glm::vec3& displacement) {
    if (!isActiveAndEnabled()) return;
    if (!Finite(displacement)) {
        Log::Warning("CharacterController on '" + gameObject().Path() +
                     "': Move by a displacement that is not a number ignored");
        return;
    }
    PhysicsBodies& physics = PhysicsBodies::Current();
    // Other objects (and this one, placed by code) may have moved since the last step, and
    // the capsule's size may have changed (crouching).
    physics.Sync();
    physics.SyncOne(*this);
    // Without a mover the object stays put, and the last grounded state and velocity are kept.
    if (!mover) return;
    const glm::vec3 moved = mover->Move(displacement);
    Transform& t = transform();
    // Added as an offset because the mover tracks the capsule's centre, which is not the object's
    // position when `center` is not zero.
    t.SetPosition(t.position() + moved);
    placedPosition = mover->Centre();
    grounded = mover->isGrounded();
    const float dt = Time::deltaTime();
    // Taken from the distance travelled, not the one asked for, so walking against a wall gives
    // little speed; a frame of zero length gives zero.
    lastVelocity = dt > 0 ? moved / dt : glm::vec3(0.0f);
}

bool CharacterController::WouldOverlap(float newHeight, const glm::vec3& newCenter) const {
    const glm::vec3 s = glm::abs(transform().lossyScale());
    const float r = radius * std::max(s.x, s.z);
    const float h = std::max(newHeight * s.y, 2.0f * r);
    const glm::vec3 at = transform().TransformPoint(newCenter);
    if (mover) return mover->Overlaps(at, r, h);
    // From the centre to the middle of each cap: height 2 and radius 0.5 give 0.5.
    const float half = std::max(0.0f, h * 0.5f - r);
    // At most half the radius is taken off, so a thick skin still leaves a capsule to test.
    const float skin = std::clamp(skinWidth, 1e-4f, r * 0.5f);
    return PhysicsBodies::Current().world().CheckCapsule(
        at - glm::vec3(0, half, 0), at + glm::vec3(0, half, 0), r - skin, kAllLayers);
}

}  // namespace engine

FACILITY_REGISTER(engine::CharacterController)
