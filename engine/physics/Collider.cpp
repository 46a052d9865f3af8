/*
 * Ties a collider's enabled state to the running game's physics: enabling it registers it and
 * syncs its body, disabling it takes the body out and drops it from the list.
 */
#include "engine/physics/Collider.h"

#include "engine/Register.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Collider::Reflect(Reflector<Collider>& r) {
    r.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponent<Rigidbody>();
}

void Collider::OnEnable() {
    PhysicsBodies::Current().Register(*this);
}

void Collider::OnDisable() {
    PhysicsBodies::Current().Unregister(*this);
}

}  // namespace engine

FACILITY_REGISTER(engine::Collider)
