#pragma once

#include "engine/GameObject.h"
#include "engine/Mesh.h"

namespace engine {

// A new object named after the shape, with its mesh and a renderer, then what the other linked
// modules add (PrimitiveParts: physics adds the matching collider).
GameObject& CreatePrimitive(PrimitiveType type);

}  // namespace engine
