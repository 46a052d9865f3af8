#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "engine/TextureSampler.h"
#include "engine/platform/DrawPlanning.h"
#include "engine/platform/OcclusionBuffer.h"
#include "engine/platform/QuadGrid.h"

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
        Box box;              // around every vertex, in the mesh's space
        bool closed = false;  // every edge between two triangles: a solid, seen from outside only
        bool uv2 = false;     // a second uv set at location 5
        bool occlusion = false;  // the baked occlusion at location 6
        // A cut mesh's flat faces (see SubdivideQuads); none: draw it whole.
        std::shared_ptr<const std::vector<GridFace>> faces;
        // The solid boxes of each run (the whole mesh, or each of its sub-meshes) that has any.
        struct SolidRun {
            uint32_t firstIndex = 0;
            uint32_t indexCount = 0;
            std::vector<Box> boxes;  // see SolidBoxesOf
        };
        std::vector<SolidRun> solids;

        // The solid boxes of a draw of `count` indices from `firstIndex` (all from there for a
        // count below 0) when it is one of the runs; else none.
        const std::vector<Box>& SolidBoxes(uint32_t firstIndex, int count) const;
    };

    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // Nullptr for an invalid mesh (indices out of range, missing normals).
    const GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    // The mesh with its four-sided faces cut into cells at most `cell` long at the object's
    // `scale` (see SubdivideQuads), made once per mesh, scale and cell; the mesh itself when no
    // face needs cutting.
    const GpuMesh* SubdividedFor(const std::shared_ptr<const Mesh>& mesh, const glm::vec3& scale,
                                 float cell);
    enum class Wrap { Clamp, Repeat };
    // A texture name with mipmaps; the 1 x 1 white texture for no picture. Repeating textures
    // (surfaces) take the nearest mip level, a clamped one (the overlay) blends two.
    unsigned TextureFor(const std::shared_ptr<const Bitmap>& image, Wrap wrap = Wrap::Clamp);
    // The same sampled as `sampler` says (Repeat is TextureSampler{}); one copy per picture and
    // sampler, mipmapped only when the sampler uses mip levels.
    unsigned TextureFor(const std::shared_ptr<const Bitmap>& image, const TextureSampler& sampler);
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

    struct GridEntry {
        std::weak_ptr<const Mesh> source;
        uint32_t revision = 0;
        std::shared_ptr<const Mesh> grid;  // none: the source itself
        std::shared_ptr<const std::vector<GridFace>> faces;
    };

    std::unordered_map<const Mesh*, MeshEntry> meshes;
    // Keyed by the source's address, its scale in millimetres and the cell.
    std::map<std::tuple<const Mesh*, int, int, int, float>, GridEntry> grids;
    struct TextureKey {
        const Bitmap* image;
        uint32_t sampler;
        bool operator==(const TextureKey&) const = default;
    };
    struct TextureKeyHash {
        size_t operator()(const TextureKey& key) const {
            return std::hash<const void*>()(key.image) ^
                   (size_t{key.sampler} * 0x9E3779B97F4A7C15u);
        }
    };
    std::unordered_map<TextureKey, TextureEntry, TextureKeyHash> textures;
    unsigned white = 0;
    bool abandoned = false;
};

}  // namespace engine
