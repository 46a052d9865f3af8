#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "engine/Mesh.h"
#include "engine/platform/OcclusionBuffer.h"

namespace engine {

// A square of at most kQuadGridBlock x kQuadGridBlock cells of a face: its run of indices and
// the box around it in the mesh's space, so the part of a long floor out of view need not be
// drawn.
struct GridBlock {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Box bounds;
};

// One flat face of a cut mesh: its run of indices and its plane in the mesh's space, so a face
// turned away from the viewer need not be drawn at all. A zero normal: triangles that were not
// part of a four-sided face (always drawn, no blocks).
struct GridFace {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    glm::vec3 normal{0.0f};  // outward
    glm::vec3 point{0.0f};
    // The face's cells a block after another, row by row of blocks, each block's cells row by
    // row: a rectangle of blocks is one run of indices per row of blocks.
    std::vector<GridBlock> blocks;
};

struct QuadGrid {
    Mesh mesh;
    std::vector<GridFace> faces;
};

// The mesh with each of its flat four-sided faces (two triangles sharing a diagonal, a
// parallelogram) cut into a grid of cells at most `cell` long once `scale` (the object's size
// along its own axes) is applied; other triangles are kept as they are. Lighting computed at
// the vertices then follows the lamps across a long floor or wall. Nullopt when no face needs
// cutting. Sides are cut into at most kMaxQuadGridCells cells.
std::optional<QuadGrid> SubdivideQuads(const Mesh& mesh, const glm::vec3& scale, float cell);

constexpr int kMaxQuadGridCells = 128;
constexpr int kQuadGridBlock = 4;

}  // namespace engine
