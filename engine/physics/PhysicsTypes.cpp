/*
 * Announces the physics service, the collider hook for primitives and seven component types to the
 * engine's registries, all in one start-up call.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/PrimitiveParts.h"
#include "engine/ServiceTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/PrimitiveCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsTypes() {
    ServiceTypes::Instance().Add<PhysicsService, PhysicsBodies>();
    PrimitiveParts::Instance().Add(&AddPrimitiveCollider);
    // The returned types are discarded; these calls are made for their effect alone, so dropping
    // one that looks idle changes what is registered.
    BoxCollider::StaticType();
    CapsuleCollider::StaticType();
    CharacterController::StaticType();
    Collider::StaticType();
    MeshCollider::StaticType();
    Rigidbody::StaticType();
    SphereCollider::StaticType();
}

}  // namespace engine
