/*
 * Pairs a primitive shape with a collider component and adds that component to an object the
 * caller already has. No size is set here, so the collider starts from its own defaults. A value
 * that matches no case adds nothing.
 */
#include "engine/physics/PrimitiveCollider.h"

#include "engine/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void AddPrimitiveCollider(GameObject& object, PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube:
            object.AddComponent<BoxCollider>();
            break;
        case PrimitiveType::Sphere:
            object.AddComponent<SphereCollider>();
            break;
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
            object.AddComponent<CapsuleCollider>();
            break;
        case PrimitiveType::Plane:
        case PrimitiveType::Quad:
            object.AddComponent<MeshCollider>();
            break;
    }
}

}  // namespace engine
