/*
 * Passes velocities between game code and the physics body, which belongs to the collider on the
 * same object rather than to this component. Each call looks the collider up again and checks it
 * for a body, since either may be absent. A linear velocity that cannot be applied yet is kept in
 * the component.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/Register.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
    r.Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity);
}

Collider* Rigidbody::collider() const {
    return GetComponent<Collider>();
}

glm::vec3 Rigidbody::velocity() const {
    const Collider* c = collider();
    if (!c || c->body() == kNoBody) return hasPendingVelocity ? pendingVelocity : glm::vec3(0.0f);
    return PhysicsBodies::Current().world().Velocity(c->body());
}

void Rigidbody::SetVelocity(const glm::vec3& value) {
    Collider* c = collider();
    PhysicsBodies& physics = PhysicsBodies::Current();
    // Only a dynamic body takes the velocity directly; without a collider, without a body or with
    // another kind, it is stored below.
    if (c && c->body() != kNoBody && physics.world().Kind(c->body()) == BodyKind::Dynamic) {
        physics.world().SetVelocity(c->body(), value);
        hasPendingVelocity = false;
        return;
    }
    pendingVelocity = value;
    hasPendingVelocity = true;
}

glm::vec3 Rigidbody::angularVelocity() const {
    const Collider* c = collider();
    if (!c || c->body() == kNoBody) return glm::vec3(0.0f);
    return PhysicsBodies::Current().world().AngularVelocity(c->body());
}

void Rigidbody::SetAngularVelocity(const glm::vec3& value) {
    const Collider* c = collider();
    // Unlike the linear velocity, a spin set while there is no body is dropped.
    if (c && c->body() != kNoBody)
        PhysicsBodies::Current().world().SetAngularVelocity(c->body(), value);
}

void Rigidbody::AddImpulse(const glm::vec3& impulse) {
    // Written as a negation so that a NaN mass is refused along with zero and negative ones.
    if (!(mass > 0)) return;
    // Impulses add up even before the body exists, because velocity() returns the pending value:
    // with mass 2, two impulses of 4 along x give 2, then 4.
    SetVelocity(velocity() + impulse / mass);
}

// A body added to an object with a collider turns that collider into a simulated one.
void Rigidbody::OnEnable() {
    if (Collider* c = collider(); c && c->isActiveAndEnabled())
        PhysicsBodies::Current().Refresh(*c);
}

}  // namespace engine

FACILITY_REGISTER(engine::Rigidbody)
