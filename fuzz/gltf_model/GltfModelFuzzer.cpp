// Model files are content from outside: whatever a .gltf or .glb holds, reading it either yields
// a mesh that draws (indices in range, a normal per vertex, sub-meshes within the triangles) or a
// ContentError naming the file; it never crashes, hangs or allocates past its limits.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ContentError.h"
#include "engine/Mesh.h"
#include "engine/render/GltfMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::GltfLimits limits;
    limits.maxVertices = 4096;
    limits.maxIndices = 16384;
    limits.maxBufferBytes = size_t{1} << 16;
    limits.maxPicturePixels = 1u << 16;
    // Every file beside the model holds the same few hundred bytes, enough for accessors to
    // reach into.
    const engine::GltfFileReader files = [](const std::string&, size_t maxBytes) {
        std::vector<uint8_t> beside(512);
        for (size_t i = 0; i < beside.size(); ++i) beside[i] = static_cast<uint8_t>(i * 7);
        if (beside.size() > maxBytes) throw engine::ContentError("fuzz.gltf: too large");
        return beside;
    };
    try {
        const engine::Mesh mesh = engine::ReadGltfMesh(bytes, "fuzz.gltf", files, limits);
        if (!mesh.IsValid() || mesh.vertices.size() > limits.maxVertices ||
            mesh.triangles.size() > limits.maxIndices)
            std::abort();
    } catch (const engine::ContentError& e) {
        if (std::string(e.what()).rfind("fuzz.gltf: ", 0) != 0) std::abort();
    }
    return 0;
}
