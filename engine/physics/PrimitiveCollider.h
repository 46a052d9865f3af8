#pragma once

#include "engine/Mesh.h"

namespace engine {

class GameObject;

// Gives a primitive shape its matching collider: a box for the cube, a sphere, a capsule for
// the capsule and the cylinder, a mesh collider for the plane and the quad.
void AddPrimitiveCollider(GameObject& object, PrimitiveType type);

}  // namespace engine
