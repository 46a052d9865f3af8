/*
 * Keeps GPU copies of meshes and pictures, looked up by the address of the shared source object. A
 * request finds or creates an entry, compares it with its source and uploads again if it is out of
 * date. Entries hold weak pointers, so the cache does not keep callers' objects alive; Collect
 * later frees what has expired. Cut meshes are the exception: the cache owns those and passes them
 * through the same mesh lookup. All GL work, the constructor's included, needs the context to be
 * current.
 */
#include "engine/platform/GpuCache.h"

#include <epoxy/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/platform/Bitmap.h"

namespace engine {

namespace {

GLint GlWrap(TextureSampler::Wrap wrap) {
    switch (wrap) {
        case TextureSampler::Wrap::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureSampler::Wrap::MirroredRepeat:
            return GL_MIRRORED_REPEAT;
        default:
            return GL_REPEAT;
    }
}

// GL packs two choices into one value: the filter within a level and the one between levels. The
// forms without mip levels are returned just for Mip::None, which matches when MakeTexture builds
// no levels.
GLint GlMinFilter(const TextureSampler& sampler) {
    const bool linear = sampler.min == TextureSampler::Filter::Linear;
    switch (sampler.mip) {
        case TextureSampler::Mip::None:
            return linear ? GL_LINEAR : GL_NEAREST;
        case TextureSampler::Mip::Nearest:
            return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        default:
            return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

// A software rasteriser pays for each mip level it blends; surfaces seldom show the seam, so
// they take the nearest level and the overlay (clamped) blends two.
TextureSampler SamplerOf(GpuCache::Wrap wrap) {
    TextureSampler sampler;
    if (wrap == GpuCache::Wrap::Clamp) {
        sampler.wrapS = sampler.wrapT = TextureSampler::Wrap::Clamp;
        sampler.mip = TextureSampler::Mip::Linear;
    }
    return sampler;
}

// Leaves the new texture bound to the active texture unit.
unsigned MakeTexture(const Bitmap& image, const TextureSampler& sampler) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of the picture are read back to back, without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    // A filter that reads mip levels would find the texture incomplete without them, so this test
    // must agree with GlMinFilter.
    if (sampler.mip != TextureSampler::Mip::None) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GlMinFilter(sampler));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    sampler.mag == TextureSampler::Filter::Nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GlWrap(sampler.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GlWrap(sampler.wrapT));
    return texture;
}

// Per vertex: the direction of +u, and in w the side of the normal +v lies on; from the
// triangles' texture coordinates, or any direction across the normal without them.
std::vector<glm::vec4> Tangents(const Mesh& mesh) {
    const size_t count = mesh.vertices.size();
    std::vector<glm::vec3> alongU(count, glm::vec3(0)), alongV(count, glm::vec3(0));
    if (!mesh.uv.empty()) {
        // One or two indices left over at the end make no triangle and are skipped.
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const uint32_t i[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
            const glm::vec3 e1 = mesh.vertices[i[1]] - mesh.vertices[i[0]];
            const glm::vec3 e2 = mesh.vertices[i[2]] - mesh.vertices[i[0]];
            const glm::vec2 d1 = mesh.uv[i[1]] - mesh.uv[i[0]];
            const glm::vec2 d2 = mesh.uv[i[2]] - mesh.uv[i[0]];
            // Solves e1 = d1.x * u + d1.y * v and e2 = d2.x * u + d2.y * v for u and v. With e1 =
            // (2, 0, 0), d1 = (1, 0), e2 = (0, 0, 3), d2 = (0, 1), det is 1, u is (2, 0, 0) and v
            // is (0, 0, 3).
            const float det = d1.x * d2.y - d2.x * d1.y;
            // Triangles with no area in texture space give no direction, and dividing by their det
            // would swamp the sums.
            if (std::abs(det) < 1e-12f) continue;
            const glm::vec3 u = (e1 * d2.y - e2 * d1.y) / det;
            const glm::vec3 v = (e2 * d1.x - e1 * d2.x) / det;
            for (const uint32_t k : i) {
                // Summed at every corner, so a vertex shared by several triangles ends up with
                // their blended direction.
                alongU[k] += u;
                alongV[k] += v;
            }
        }
    }
    std::vector<glm::vec4> tangents(count);
    for (size_t k = 0; k < count; ++k) {
        const glm::vec3 n = mesh.normals[k];
        // Takes out the part along the normal, leaving the tangent in the surface's plane.
        glm::vec3 u = alongU[k] - n * glm::dot(n, alongU[k]);
        // Nothing is left without texture coordinates, or when the sums cancel or run along the
        // normal. Any direction across the normal then serves, from the y axis unless the normal
        // nearly lies on it.
        if (glm::dot(u, u) < 1e-12f) {
            u = glm::cross(n, std::abs(n.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0));
            // A zero normal makes the cross product zero too; a fixed axis keeps normalize from
            // dividing by zero.
            if (glm::dot(u, u) < 1e-12f) u = glm::vec3(1, 0, 0);
        }
        u = glm::normalize(u);
        // Negative where the texture is mirrored; without texture coordinates alongV is zero and
        // the side is +1.
        const float side = glm::dot(glm::cross(n, u), alongV[k]) < 0 ? -1.0f : 1.0f;
        tangents[k] = glm::vec4(u, side);
    }
    return tangents;
}

// Whether the triangles close around a volume: every edge, between positions welded within a
// millimetre (faces of a box have vertices of their own), borders exactly two triangles.
bool IsClosed(const Mesh& mesh) {
    if (mesh.triangles.empty()) return false;
    std::map<std::array<int64_t, 3>, uint32_t> welded;
    std::vector<uint32_t> id(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec3 p = glm::round(mesh.vertices[i] * 1000.0f);
        const std::array<int64_t, 3> key{static_cast<int64_t>(p.x), static_cast<int64_t>(p.y),
                                         static_cast<int64_t>(p.z)};
        // The size is taken before inserting, so new positions are numbered 0, 1, 2 and so on,
        // while a known position gives back its first number.
        id[i] = welded.try_emplace(key, static_cast<uint32_t>(welded.size())).first->second;
    }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = id[mesh.triangles[t + k]], b = id[mesh.triangles[t + (k + 1) % 3]];
            // Both ends welded into one point: no edge to count.
            if (a == b) continue;
            // Ordering the ends lets both neighbours count the same edge whichever way they run
            // along it. A box of 12 triangles has 12 sides and 6 diagonals, each counted twice.
            ++edges[std::minmax(a, b)];
        }
    for (const auto& [edge, count] : edges)
        if (count != 2) return false;
    return !edges.empty();
}

}  // namespace

GpuCache::GpuCache() {
    white = MakeTexture(Bitmap::Filled(1, 1, 255, 255, 255, 255), SamplerOf(Wrap::Clamp));
}

GpuCache::~GpuCache() {
    // After Abandon the names belong to a lost context and must not be deleted in another.
    if (abandoned) return;
    for (auto& [key, entry] : meshes) Free(entry);
    for (auto& [key, entry] : textures) glDeleteTextures(1, &entry.texture);
    glDeleteTextures(1, &white);
}

void GpuCache::Free(MeshEntry& entry) {
    if (entry.gpu.vao) glDeleteVertexArrays(1, &entry.gpu.vao);
    // Both buffers are generated in one call, so the first tells for the two.
    if (entry.gpu.buffers[0]) glDeleteBuffers(2, entry.gpu.buffers);
    // Also empties the solids and faces, so that a new upload starts from nothing.
    entry.gpu = {};
}

void GpuCache::Upload(const Mesh& mesh, MeshEntry& entry) {
    Free(entry);
    // Noted before the validity check, so a bad mesh is warned about once per revision and not at
    // each request.
    entry.revision = mesh.Revision();
    entry.valid = mesh.IsValid();
    // Tangents and the loop below index normals and vertices unchecked, so an invalid mesh must
    // stop here.
    if (!entry.valid) {
        Log::Warning("mesh \"" + mesh.name +
                     "\" is not drawable (indices or normals do not match its vertices)");
        return;
    }
    // Interleaved position, normal, uv, tangent, colour, then the second uv set and the baked
    // occlusion for the meshes that have them (the others stay 16 floats a vertex).
    const std::vector<glm::vec4> tangents = Tangents(mesh);
    const bool uv2 = !mesh.uv2.empty(), occlusion = !mesh.occlusion.empty();
    const int floats = 16 + (uv2 ? 2 : 0) + (occlusion ? 1 : 0);
    std::vector<float> data;
    data.reserve(mesh.vertices.size() * static_cast<size_t>(floats));
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec2 uv = mesh.uv.empty() ? glm::vec2(0) : mesh.uv[i];
        const glm::vec3 &p = mesh.vertices[i], &n = mesh.normals[i];
        const glm::vec4& t = tangents[i];
        const glm::vec4 c = mesh.colors.empty() ? glm::vec4(1) : mesh.colors[i];
        // The order here must match the attribute offsets below: normal at float 3, uv at 6,
        // tangent at 8, colour at 12. Meshes without uv get zeros and those without colours get
        // white.
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, t.x, t.y, t.z, t.w, c.r,
                                 c.g, c.b, c.a});
        if (uv2) data.insert(data.end(), {mesh.uv2[i].x, mesh.uv2[i].y});
        if (occlusion) data.push_back(mesh.occlusion[i]);
    }
    glGenVertexArrays(1, &entry.gpu.vao);
    glBindVertexArray(entry.gpu.vao);
    glGenBuffers(2, entry.gpu.buffers);
    glBindBuffer(GL_ARRAY_BUFFER, entry.gpu.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.gpu.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(uint32_t)),
                 mesh.triangles.data(), GL_STATIC_DRAW);
    // 64 bytes for a plain mesh, 76 with both the second uv set and occlusion.
    const GLsizei stride = floats * static_cast<GLsizei>(sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(8 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(12 * sizeof(float)));
    if (uv2) {
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(16 * sizeof(float)));
    }
    if (occlusion) {
        glEnableVertexAttribArray(6);
        // Occlusion comes last, so it moves from float 16 to 18 when a second uv set precedes it.
        glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>((uv2 ? 18 : 16) * sizeof(float)));
    }
    // The vertex array remembers its index buffer; unbinding it keeps later index buffer bindings
    // from changing this mesh.
    glBindVertexArray(0);
    entry.gpu.indexCount = static_cast<int>(mesh.triangles.size());
    entry.gpu.bounds = MeshBounds(mesh);
    entry.gpu.box = {mesh.BoundsMin(), mesh.BoundsMax()};
    entry.gpu.closed = IsClosed(mesh);
    entry.gpu.uv2 = uv2;
    entry.gpu.occlusion = occlusion;
    // Runs without boxes are not stored; SolidBoxes answers those with its empty list.
    auto solid = [&](uint32_t first, uint32_t count) {
        std::vector<Box> boxes = SolidBoxesOf(mesh, first, count);
        if (!boxes.empty()) entry.gpu.solids.push_back({first, count, std::move(boxes)});
    };
    // Without sub-meshes the whole mesh is the one run, and the loop after it does nothing.
    if (mesh.subMeshes.empty()) solid(0, static_cast<uint32_t>(mesh.triangles.size()));
    for (const SubMesh& run : mesh.subMeshes) solid(run.firstIndex, run.indexCount);
}

const std::vector<Box>& GpuCache::GpuMesh::SolidBoxes(uint32_t firstIndex, int count) const {
    // Static, so the reference returned for no match outlives the call.
    static const std::vector<Box> none;
    const auto total = static_cast<uint32_t>(std::max(indexCount, 0));
    // Turns "all from here" into a real count: 36 indices from 12 on give 24. A start past the end
    // gives 0 instead of wrapping.
    const uint32_t drawn =
        count < 0 ? total - std::min(firstIndex, total) : static_cast<uint32_t>(count);
    for (const SolidRun& run : solids)
        if (run.firstIndex == firstIndex && run.indexCount == drawn) return run.boxes;
    return none;
}

const GpuCache::GpuMesh* GpuCache::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto [it, added] = meshes.try_emplace(mesh.get());
    MeshEntry& entry = it->second;
    // A stale entry (its mesh died and a new one took the address) is remade too.
    if (added || entry.source.expired() || entry.revision != mesh->Revision()) {
        entry.source = mesh;
        Upload(*mesh, entry);
    }
    // The entry stays put when the map grows, so the pointer holds until Collect erases it; an
    // upload in between changes what it points at.
    return entry.valid ? &entry.gpu : nullptr;
}

unsigned GpuCache::TextureFor(const std::shared_ptr<const Bitmap>& image, Wrap wrap) {
    return TextureFor(image, SamplerOf(wrap));
}

unsigned GpuCache::TextureFor(const std::shared_ptr<const Bitmap>& image,
                              const TextureSampler& sampler) {
    if (!image || image->empty()) return white;
    auto [it, added] = textures.try_emplace(TextureKey{image.get(), sampler.Key()});
    TextureEntry& entry = it->second;
    // Only the picture's lifetime is checked, so its copy lasts as long as the picture does.
    if (added || entry.source.expired()) {
        // An expired entry found under a reused address still owns the old picture's texture.
        if (entry.texture) glDeleteTextures(1, &entry.texture);
        entry.source = image;
        entry.texture = MakeTexture(*image, sampler);
    }
    return entry.texture;
}

const GpuCache::GpuMesh* GpuCache::SubdividedFor(const std::shared_ptr<const Mesh>& mesh,
                                                 const glm::vec3& scale, float cell) {
    if (!mesh) return nullptr;
    // Rounding lets nearly equal scales share a grid: 1.0004 and 1 both give 1000. The grid is cut
    // at the scale that first asked for it.
    const glm::ivec3 mm(glm::round(scale * 1000.0f));
    GridEntry& entry = grids[{mesh.get(), mm.x, mm.y, mm.z, cell}];
    // A new entry has an empty source, which counts as expired, so it is filled here as well.
    if (entry.source.expired() || entry.source.lock() != mesh ||
        entry.revision != mesh->Revision()) {
        entry.source = mesh;
        entry.revision = mesh->Revision();
        std::optional<QuadGrid> grid = SubdivideQuads(*mesh, scale, cell);
        entry.grid = grid ? std::make_shared<const Mesh>(std::move(grid->mesh)) : nullptr;
        entry.faces =
            grid ? std::make_shared<const std::vector<GridFace>>(std::move(grid->faces)) : nullptr;
    }
    if (!entry.grid) return MeshFor(mesh);
    const GpuMesh* gpu = MeshFor(entry.grid);
    // Uploading resets the GPU record, faces included, so they are put back after MeshFor, through
    // the map because the returned pointer is const.
    if (gpu) meshes[entry.grid.get()].gpu.faces = entry.faces;
    return gpu;
}

void GpuCache::Collect() {
    // Grids go first: dropping one releases the cut mesh it owns, whose GPU copy the next loop can
    // then free in the same call.
    for (auto it = grids.begin(); it != grids.end();)
        it = it->second.source.expired() ? grids.erase(it) : std::next(it);
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            // Entries do not delete their GL names themselves, so this must come before the erase.
            Free(it->second);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuCache::Abandon() {
    // Cleared without Free, since the names went with the context.
    meshes.clear();
    textures.clear();
    abandoned = true;
}

}  // namespace engine
