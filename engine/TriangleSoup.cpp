/*
 * Makes collision geometry from a mesh by copying its triangles with scaled vertices.
 */
#include "engine/TriangleSoup.h"

#include <utility>

#include "engine/Mesh.h"

namespace engine {

// Two mirrored axes cancel out: (-1, -1, 1) keeps the index order, while (-1, 1, 1) turns 0, 1, 2
// into 0, 2, 1.
TriangleSoup TriangleSoup::Scaled(const Mesh& mesh, const glm::vec3& scale) {
    TriangleSoup soup;
    soup.vertices.reserve(mesh.vertices.size());
    for (const glm::vec3& v : mesh.vertices) soup.vertices.push_back(v * scale);
    soup.indices = mesh.triangles;
    // A mirrored scale turns the faces inside out.
    if (scale.x * scale.y * scale.z < 0)
        for (size_t i = 0; i + 2 < soup.indices.size(); i += 3)
            std::swap(soup.indices[i + 1], soup.indices[i + 2]);
    return soup;
}

}  // namespace engine
