#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/platform/DrawPlanning.h"

namespace engine {

class Mesh;
struct Bitmap;

// GPU copies of meshes and pictures, keyed by the shared object that holds them. A copy is
// made on first use, remade when a mesh's revision changes, and freed once its source is gone.
class GpuCache {
public:
    struct GpuMesh {
        unsigned vao = 0;
        unsigned buffers[2] = {0, 0};
        int indexCount = 0;
        Sphere bounds;        // in the mesh's space
        bool closed = false;  // every edge between two triangles: a solid, seen from outside only
    };

    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // Nullptr for an invalid mesh (indices out of range, missing normals).
    const GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    enum class Wrap { Clamp, Repeat };
    // A texture name with mipmaps; the 1 x 1 white texture for no picture. Repeating textures
    // (surfaces) take the nearest mip level, a clamped one (the overlay) blends two.
    unsigned TextureFor(const std::shared_ptr<const Bitmap>& image, Wrap wrap = Wrap::Clamp);
    unsigned WhiteTexture() const { return white; }

    // Frees the copies whose source no longer exists; call once per frame.
    void Collect();
    // Forgets every GL name without deleting (after the context was lost).
    void Abandon();

private:
    struct MeshEntry {
        std::weak_ptr<const Mesh> source;
        uint32_t revision = 0;
        bool valid = false;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<const Bitmap> source;
        unsigned texture = 0;
    };

    void Upload(const Mesh& mesh, MeshEntry& entry);
    static void Free(MeshEntry& entry);

    std::unordered_map<const Mesh*, MeshEntry> meshes;
    std::unordered_map<uintptr_t, TextureEntry> textures;  // the picture's address | repeat
    unsigned white = 0;
    bool abandoned = false;
};

}  // namespace engine
