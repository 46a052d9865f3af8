#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Mesh.h"

namespace engine {

// Static meshes from glTF 2.0 files (".gltf": JSON beside its ".bin" buffers). Every triangle
// primitive of the default scene's node tree is moved by its nodes' transforms into one mesh;
// each primitive's base colour factor (times its COLOR_0) becomes the vertices' colour. glTF's
// right-handed space is mirrored along X into the runtime's left-handed one, so +Z stays the
// front and +Y up.
//
// A file is outside input: sizes, offsets, strides, indices and the node tree are checked before
// anything is read or allocated, and the first problem is thrown as ContentError naming the file
// and the field ("meshes/Crate.gltf: accessors[2]: reaches past its buffer view").
struct GltfLimits {
    size_t maxVertices = size_t{1} << 20;  // after the node tree is flattened
    size_t maxIndices = size_t{6} << 20;
    size_t maxBufferBytes = size_t{64} << 20;
    int maxNodeDepth = 64;
};

// The bytes of a buffer by its "uri" (relative to the .gltf file); throws ContentError when they
// cannot be had. At most `maxBytes` are wanted: a larger buffer is refused, not read.
using GltfBufferReader =
    std::function<std::vector<uint8_t>(const std::string& uri, size_t maxBytes)>;

Mesh ReadGltfMesh(const std::string& json, const std::string& path, const GltfBufferReader& buffers,
                  const GltfLimits& limits = {});

// Reads `file` and the buffers beside it: only plain relative names in its folder or below.
std::shared_ptr<Mesh> LoadGltfMeshFile(const std::string& file, const std::string& path,
                                       const GltfLimits& limits = {});

}  // namespace engine
