/*
 * Cuts the parallelograms of a mesh into grids of small cells. SubdivideQuads walks the index
 * list, asks QuadCorners whether the next two triangles form a quad, gets the cell counts from
 * Cells and fills in the new vertices with Blend; whatever is not a quad is copied triangle by
 * triangle. Indices are only ever appended, so faces and blocks can be described as runs of the
 * new index list.
 */
#include "engine/platform/QuadGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

namespace engine {

namespace {

// The four corners of two triangles that make a parallelogram, in their winding: p, q, d, r
// with p opposite d. False for any other pair.
bool QuadCorners(const Mesh& mesh, size_t first, std::array<uint32_t, 4>& corners) {
    // Reads six indices from `first`, so the caller has to check that they exist.
    const uint32_t* a = &mesh.triangles[first];
    const uint32_t* b = &mesh.triangles[first + 3];
    auto inB = [&](uint32_t v) { return v == b[0] || v == b[1] || v == b[2]; };
    int lone = -1, shared = 0;
    for (int k = 0; k < 3; ++k) {
        if (inB(a[k]))
            ++shared;
        else
            lone = k;
    }
    if (shared != 2 || lone < 0) return false;
    // Going round from the lone corner keeps the first triangle's winding: {0, 1, 2} with {0, 2,
    // 3} gives p 1, q 2, r 0 and d 3, so the corners are {1, 2, 3, 0}.
    const uint32_t p = a[lone], q = a[(lone + 1) % 3], r = a[(lone + 2) % 3];
    uint32_t d = b[0];
    for (int k = 0; k < 3; ++k)
        if (b[k] != q && b[k] != r) d = b[k];
    if (d == p || d == q || d == r) return false;
    const glm::vec3 &P = mesh.vertices[p], &Q = mesh.vertices[q], &R = mesh.vertices[r],
                    &D = mesh.vertices[d];
    const float size = std::max(glm::length(Q - P), glm::length(R - P));
    // In a parallelogram the diagonals share their middle, so P + D equals Q + R, which also makes
    // the face flat. The tolerance grows with the longer side: 0.001 for a side of 10.
    if (glm::length(P + D - Q - R) > size * 1e-4f) return false;
    corners = {p, q, d, r};
    return true;
}

int Cells(const glm::vec3& edge, const glm::vec3& scale, float cell) {
    const float length = glm::length(edge * scale);
    // The small amount taken off keeps rounding from adding a cell: 4.0001 at cell 2 gives 2
    // cells, not 3, while 5 gives 3. An edge of no length still gets one cell, so callers may
    // divide by the count.
    return std::clamp(static_cast<int>(std::ceil(length / cell - 1e-3f)), 1, kMaxQuadGridCells);
}

// Bilinear blend with p at (0, 0), q at (1, 0), d at (1, 1) and r at (0, 1). The weights add up to
// 1: s 0.25 and t 0.5 give 0.375, 0.125, 0.125 and 0.375.
template <typename T>
T Blend(const std::vector<T>& values, const std::array<uint32_t, 4>& c, float s, float t) {
    return values[c[0]] * ((1 - s) * (1 - t)) + values[c[1]] * (s * (1 - t)) +
           values[c[2]] * (s * t) + values[c[3]] * ((1 - s) * t);
}

}  // namespace

std::optional<QuadGrid> SubdivideQuads(const Mesh& mesh, const glm::vec3& scale, float cell) {
    // One run over the whole mesh is drawn whole; several keep their index ranges.
    const bool oneRun = mesh.subMeshes.size() == 1 && mesh.subMeshes[0].firstIndex == 0 &&
                        mesh.subMeshes[0].indexCount == mesh.triangles.size();
    if (cell <= 0 || !mesh.IsValid() || (!mesh.subMeshes.empty() && !oneRun)) return std::nullopt;
    QuadGrid grid;
    Mesh& out = grid.mesh;
    // A face for what follows: the quad's own, or one for loose triangles (zero normal).
    auto startFace = [&](const glm::vec3& normal, const glm::vec3& point) {
        const auto first = static_cast<uint32_t>(out.triangles.size());
        if (!grid.faces.empty() && grid.faces.back().indexCount == 0) grid.faces.pop_back();
        // Loose triangles in a row share one face; its index count is taken again from its start
        // after each, growing 3, 6, 9.
        if (!grid.faces.empty() && normal == glm::vec3(0) && grid.faces.back().normal == normal)
            return;
        grid.faces.push_back({first, 0, normal, point, {}});
    };
    out.name = mesh.name;
    const bool hasUv = !mesh.uv.empty(), hasUv2 = !mesh.uv2.empty(),
               hasColors = !mesh.colors.empty(), hasOcclusion = !mesh.occlusion.empty();
    // Copies a vertex with each attribute the mesh has, so the arrays stay parallel. A vertex used
    // by several loose triangles is copied for each use.
    auto keep = [&](uint32_t v) {
        out.vertices.push_back(mesh.vertices[v]);
        out.normals.push_back(mesh.normals[v]);
        if (hasUv) out.uv.push_back(mesh.uv[v]);
        if (hasUv2) out.uv2.push_back(mesh.uv2[v]);
        if (hasColors) out.colors.push_back(mesh.colors[v]);
        if (hasOcclusion) out.occlusion.push_back(mesh.occlusion[v]);
        return static_cast<uint32_t>(out.vertices.size() - 1);
    };
    bool cut = false;
    size_t t = 0;
    while (t + 2 < mesh.triangles.size()) {
        std::array<uint32_t, 4> c{};
        // When this pair is no quad only one triangle is used up, so a quad that begins with the
        // next triangle is still found.
        if (t + 5 < mesh.triangles.size() && QuadCorners(mesh, t, c)) {
            // The scale counts only towards the number of cells; the new vertices stay in the
            // mesh's own space.
            const int ns = Cells(mesh.vertices[c[1]] - mesh.vertices[c[0]], scale, cell);
            const int nt = Cells(mesh.vertices[c[3]] - mesh.vertices[c[0]], scale, cell);
            cut = cut || ns > 1 || nt > 1;
            const glm::vec3 &p = mesh.vertices[c[0]], &q = mesh.vertices[c[1]],
                            &r = mesh.vertices[c[3]];
            glm::vec3 normal = glm::cross(q - p, r - p);
            // Clockwise seen from outside: the cross product of the winding points outward.
            normal = glm::length(normal) > 0 ? glm::normalize(normal) : glm::vec3(0);
            startFace(normal, p);
            const auto base = static_cast<uint32_t>(out.vertices.size());
            // One vertex more than cells each way: 3 x 2 cells take 4 x 3 = 12 vertices, shared
            // between the cells of this face.
            for (int j = 0; j <= nt; ++j)
                for (int i = 0; i <= ns; ++i) {
                    const float s = static_cast<float>(i) / static_cast<float>(ns);
                    const float u = static_cast<float>(j) / static_cast<float>(nt);
                    out.vertices.push_back(Blend(mesh.vertices, c, s, u));
                    out.normals.push_back(Blend(mesh.normals, c, s, u));
                    if (hasUv) out.uv.push_back(Blend(mesh.uv, c, s, u));
                    if (hasUv2) out.uv2.push_back(Blend(mesh.uv2, c, s, u));
                    if (hasColors) out.colors.push_back(Blend(mesh.colors, c, s, u));
                    if (hasOcclusion) out.occlusion.push_back(Blend(mesh.occlusion, c, s, u));
                }
            const auto row = static_cast<uint32_t>(ns + 1);
            auto vertex = [&](int i, int j) {
                return base + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
            };
            // Blocks at the far sides may be smaller: 10 cells make blocks of 4, 4 and 2.
            for (int j0 = 0; j0 < nt; j0 += kQuadGridBlock)
                for (int i0 = 0; i0 < ns; i0 += kQuadGridBlock) {
                    const int i1 = std::min(i0 + kQuadGridBlock, ns);
                    const int j1 = std::min(j0 + kQuadGridBlock, nt);
                    GridBlock block{static_cast<uint32_t>(out.triangles.size()),
                                    0,
                                    {out.vertices[vertex(i0, j0)], out.vertices[vertex(i0, j0)]}};
                    // Inclusive ends, unlike the cell loops below: the box must reach the far edge
                    // of the last cells, or a block could be skipped with that edge still in view.
                    for (int j = j0; j <= j1; ++j)
                        for (int i = i0; i <= i1; ++i) {
                            const glm::vec3& v = out.vertices[vertex(i, j)];
                            block.bounds.low = glm::min(block.bounds.low, v);
                            block.bounds.high = glm::max(block.bounds.high, v);
                        }
                    for (int j = j0; j < j1; ++j)
                        for (int i = i0; i < i1; ++i) {
                            const uint32_t v00 = vertex(i, j), v10 = v00 + 1, v01 = v00 + row,
                                           v11 = v01 + 1;
                            // Both triangles run in the order p, q, d, r, so culling treats them
                            // like the originals.
                            out.triangles.insert(out.triangles.end(),
                                                 {v00, v10, v11, v00, v11, v01});
                        }
                    block.indexCount =
                        static_cast<uint32_t>(out.triangles.size()) - block.firstIndex;
                    grid.faces.back().blocks.push_back(block);
                }
            grid.faces.back().indexCount =
                static_cast<uint32_t>(out.triangles.size()) - grid.faces.back().firstIndex;
            t += 6;
            continue;
        }
        startFace(glm::vec3(0), glm::vec3(0));
        for (int k = 0; k < 3; ++k) out.triangles.push_back(keep(mesh.triangles[t + k]));
        grid.faces.back().indexCount =
            static_cast<uint32_t>(out.triangles.size()) - grid.faces.back().firstIndex;
        t += 3;
    }
    // Every quad fitted in one cell, so the copy gains nothing and is dropped.
    if (!cut) return std::nullopt;
    return grid;
}

}  // namespace engine
