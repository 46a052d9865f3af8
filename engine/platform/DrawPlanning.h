#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/platform/DrawList.h"

namespace engine {

class Mesh;
struct Box;

struct Sphere {
    glm::vec3 center{0.0f};
    float radius = 0;
};

// The sphere around a mesh's bounding box, in the mesh's own space.
Sphere MeshBounds(const Mesh& mesh);
// How far `model` stretches each of its own axes.
glm::vec3 AxisScales(const glm::mat4& model);
// `local` carried by `model` (a scaled sphere grows by the largest axis scale).
Sphere WorldBounds(const Sphere& local, const glm::mat4& model);

// The six planes of a view-projection's clip volume, for dropping what lies wholly outside.
class Frustum {
public:
    explicit Frustum(const glm::mat4& viewProjection);
    bool Intersects(const Sphere& sphere) const;
    // Whether the box `low`..`high` carried by `model` may reach into the volume (its eight
    // corners tested: a long, thin box is not taken for the sphere around it).
    bool Intersects(const glm::vec3& low, const glm::vec3& high, const glm::mat4& model) const;

private:
    glm::vec4 planes[6];
};

// The lights that reach `bounds`, strongest there first, at most `limit` (and kMaxPointLights).
// Strength counts where the object is seen from `viewer`: a light whose reach ends short of the
// viewer weighs less, so a floor larger than every lamp's range is lit by the lamps around the
// player, not by the brightest ones of the whole level. A spot light reaches only what its cone
// may touch: `box` placed by `model` when given (a long wall's sphere would take in every cone
// near it), else `bounds`.
std::vector<const PointLightDraw*> LightsReaching(const std::vector<PointLightDraw>& lights,
                                                  const Sphere& bounds, int limit,
                                                  const glm::vec3& viewer, const Box* box = nullptr,
                                                  const glm::mat4& model = glm::mat4(1.0f));

// Whether a spot light's cone (out to its range) may touch the sphere, or the box placed by
// `model`: false only where it surely does not.
bool ConeReaches(const PointLightDraw& spot, const Sphere& sphere);
bool ConeReaches(const PointLightDraw& spot, const Box& box, const glm::mat4& model);

}  // namespace engine
