#include "engine/physics/Collider.h"

#include "engine/Register.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Collider::Reflect(Reflector<Collider>& r) {
    r.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponent<Rigidbody>();
}

void Collider::OnEnable() {
    PhysicsService::Get().Register(*this);
}

void Collider::OnDisable() {
    PhysicsService::Get().Unregister(*this);
}

}  // namespace engine

FACILITY_REGISTER(engine::Collider)
