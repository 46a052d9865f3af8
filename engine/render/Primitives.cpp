/*
 * Assembles a ready-to-draw object, adding PrimitiveParts last so that they find the mesh and
 * renderer in place.
 */
#include "engine/render/Primitives.h"

#include <memory>

#include "engine/MeshFilter.h"
#include "engine/PrimitiveParts.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

GameObject& CreatePrimitive(PrimitiveType type) {
    GameObject& object = GameObject::Create(PrimitiveName(type));
    // The mesh is built afresh per call, so editing one object's leaves others alone.
    object.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(MakePrimitiveMesh(type));
    object.AddComponent<MeshRenderer>();
    PrimitiveParts::Instance().AddTo(object, type);
    return object;
}

}  // namespace engine
