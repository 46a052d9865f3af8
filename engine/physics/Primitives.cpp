/*
 * Builds a complete primitive object in one call: it creates a named object, hangs a mesh and a
 * renderer on it, then adds the collider for the shape. The caller gets a reference to the object
 * and can go on changing it.
 */
#include "engine/physics/Primitives.h"

#include <memory>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

const char* NameOf(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Plane:
            return "Plane";
        case PrimitiveType::Quad:
            return "Quad";
    }
    // Reached only by a value outside the listed shapes; CreatePrimitive then adds no collider
    // either.
    return "Primitive";
}

}  // namespace

GameObject& CreatePrimitive(PrimitiveType type) {
    GameObject& object = GameObject::Create(NameOf(type));
    // A new Mesh is made on each call, so editing one object's mesh leaves other primitives alone.
    object.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(MakePrimitiveMesh(type));
    object.AddComponent<MeshRenderer>();
    // The same pairing as in AddPrimitiveCollider; a new shape has to be added to both.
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
    return object;
}

}  // namespace engine
