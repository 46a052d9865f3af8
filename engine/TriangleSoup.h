#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace engine {

class Mesh;

// Triangles in a body's own space, scale already applied: what collision geometry is made of.
struct TriangleSoup {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;

    // The mesh's triangles times the scale; a mirrored scale keeps the faces facing outwards.
    static TriangleSoup Scaled(const Mesh& mesh, const glm::vec3& scale);
};

}  // namespace engine
