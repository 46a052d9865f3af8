#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

// The geometry of an object. Content names a primitive ("Cube", "Sphere", "Capsule",
// "Cylinder", "Plane", "Quad") or a mesh file ("meshes/Pipe.json": {"vertices": [[x,y,z],…],
// "triangles": [i,…], optional "normals", "uv"}) or a glTF 2.0 file ("meshes/Crate.gltf", see
// GltfMesh.h).
class MeshFilter : public Component {
    FACILITY_COMPONENT(MeshFilter, Component)

public:
    std::shared_ptr<Mesh> mesh;
};

// Teaches the asset database to read meshes: primitive names, else mesh files.
void RegisterMeshLoader();

}  // namespace engine
