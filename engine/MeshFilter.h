#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Mesh.h"

namespace engine {

// The geometry of an object, which drawing and mesh colliders share. Content names a primitive
// or a mesh file (see engine/render/MeshLoader.h).
class MeshFilter : public Component {
    FACILITY_COMPONENT(MeshFilter, Component)

public:
    std::shared_ptr<Mesh> mesh;
};

}  // namespace engine
