#pragma once

#include "engine/GameObject.h"
#include "engine/render/Mesh.h"

namespace engine {

// A new object named after the shape, with its mesh, a renderer and the matching collider
// (box, sphere, capsule; a mesh collider for the plane and the quad).
GameObject& CreatePrimitive(PrimitiveType type);

}  // namespace engine
