#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Mesh.h"

namespace engine {

// Static meshes from glTF 2.0 files: ".gltf" (JSON with its buffers and pictures beside it or
// in base64 data URIs) or ".glb" (binary, its first buffer in the file). Every triangle
// primitive of the default scene's node tree is moved by its nodes' transforms into one mesh;
// each primitive's base colour factor (times its COLOR_0) becomes the vertices' colour. The
// primitives whose materials have pictures (base colour, normal, emissive, occlusion,
// metallic-roughness), a glow or a metallic/roughness of their own become sub-meshes, one per
// such look, with the pictures decoded and their samplers (wrap and filters) kept; a model
// without any is one plain mesh. Sparse accessors are read.
//
// Two uv sets: every texture's texCoord (0 or 1; others are refused) is kept. The mesh's first
// uv set is the one its material's normal map (else base colour, else glow picture) lies on, the
// other is Mesh::uv2; each texture says which one it uses. The occlusion picture is also baked
// into Mesh::occlusion at the vertices. metallicFactor and roughnessFactor become the run's
// highlight (HighlightOf); normalTexture.scale and occlusionTexture.strength are kept.
// Extensions read: KHR_materials_emissive_strength, KHR_materials_unlit (the run drawn with the
// unlit shader) and KHR_texture_transform (offset, scale and texCoord, baked into the uv set the
// texture lies on: a rotation, or two transforms on one uv set of a material, refuse a file that
// requires it and are left out, with a warning, from one that only uses it). A file that requires
// any other is refused; one that only uses others is read without them.
//
// glTF's right-handed space is mirrored along X into the runtime's left-handed one, so +Z stays
// the front and +Y up.
//
// A file is outside input: sizes, offsets, strides, indices, base64, pictures' headers and the
// node tree are checked before anything is read, decoded or allocated, and the first problem is
// thrown as ContentError naming the file and the field ("meshes/Crate.gltf: accessors[2]:
// reaches past its buffer view").
struct GltfLimits {
    size_t maxVertices = size_t{1} << 20;  // after the node tree is flattened
    size_t maxIndices = size_t{6} << 20;
    size_t maxBufferBytes = size_t{64} << 20;
    int maxNodeDepth = 64;
    uint64_t maxPicturePixels = uint64_t{16} << 20;  // every picture of the model together
};

// The bytes of a file a "uri" names (relative to the model's file); throws ContentError when
// they cannot be had. At most `maxBytes` are wanted: a larger file is refused, not read.
using GltfFileReader = std::function<std::vector<uint8_t>(const std::string& uri, size_t maxBytes)>;

// `bytes` is the whole .gltf or .glb file.
Mesh ReadGltfMesh(const std::string& bytes, const std::string& path, const GltfFileReader& files,
                  const GltfLimits& limits = {});

// Reads `file` and what it names beside it: only plain relative names in its folder or below.
std::shared_ptr<Mesh> LoadGltfMeshFile(const std::string& file, const std::string& path,
                                       const GltfLimits& limits = {});

}  // namespace engine
