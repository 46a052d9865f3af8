#pragma once

namespace engine {

// Teaches the asset database to read meshes. Content names a primitive ("Cube", "Sphere",
// "Capsule", "Cylinder", "Plane", "Quad") or a mesh file ("meshes/Pipe.json": {"vertices":
// [[x,y,z],…], "triangles": [i,…], optional "normals", "uv"}) or a glTF 2.0 file
// ("meshes/Crate.gltf" or ".glb", see GltfMesh.h).
void RegisterMeshLoader();

}  // namespace engine
