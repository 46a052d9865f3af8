/*
 * Works out, before anything is drawn, which objects can be in view and which lights each should
 * get. A mesh's box becomes a sphere in its own space, the model matrix carries that sphere into
 * the world, and `Frustum` drops what lies wholly beyond one of its planes. The same world sphere
 * then feeds `LightsReaching`, which puts spot lights through `ConeReaches` before ranking the
 * survivors. The tests lean towards keeping an object or light when the shapes are only
 * approximated. The functions share no state; results depend on the arguments alone.
 */
#include "engine/platform/DrawPlanning.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/Mesh.h"
#include "engine/platform/OcclusionBuffer.h"

namespace engine {

// The radius is half the box's diagonal, so the corners lie on the sphere: a box from -1 to 1 on
// each axis gives radius 1.73.
Sphere MeshBounds(const Mesh& mesh) {
    const glm::vec3 low = mesh.BoundsMin(), high = mesh.BoundsMax();
    return {(low + high) * 0.5f, glm::length(high - low) * 0.5f};
}

// The first three columns are where the matrix sends the unit axes, so their lengths are the
// scales. Translation plays no part, and a mirrored axis still yields a positive length.
glm::vec3 AxisScales(const glm::mat4& model) {
    return {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
            glm::length(glm::vec3(model[2]))};
}

Sphere WorldBounds(const Sphere& local, const glm::mat4& model) {
    const glm::vec3 axes = AxisScales(model);
    // The largest scale keeps the sphere around a stretched object: radius 2 under scales 1, 3, 1
    // becomes 6.
    const float scale = std::max({axes.x, axes.y, axes.z});
    return {glm::vec3(model * glm::vec4(local.center, 1)), local.radius * scale};
}

Frustum::Frustum(const glm::mat4& m) {
    // glm indexes by column first, so the rows are gathered by hand.
    const glm::vec4 row[4] = {{m[0][0], m[1][0], m[2][0], m[3][0]},
                              {m[0][1], m[1][1], m[2][1], m[3][1]},
                              {m[0][2], m[1][2], m[2][2], m[3][2]},
                              {m[0][3], m[1][3], m[2][3], m[3][3]}};
    // A point is inside when -w <= x, y, z <= w in clip space. Adding an axis row to the w row, or
    // subtracting it, turns each inequality into a plane whose value is non-negative inside.
    for (int axis = 0; axis < 3; ++axis) {
        planes[axis * 2] = row[3] + row[axis];
        planes[axis * 2 + 1] = row[3] - row[axis];
    }
    // Unit normals make plane values true distances, which the sphere test needs in order to
    // compare them with a radius.
    for (glm::vec4& plane : planes) plane /= glm::length(glm::vec3(plane));
}

// A sphere just outside an edge or corner, yet not wholly behind one plane, is still kept.
bool Frustum::Intersects(const Sphere& sphere) const {
    for (const glm::vec4& plane : planes)
        if (glm::dot(glm::vec3(plane), sphere.center) + plane.w < -sphere.radius) return false;
    return true;
}

namespace {

// The cone covered by a few spheres along its axis; true when `distance` (from a point to the
// object) is within one of them.
template <typename Distance>
bool ConeSpheresReach(const PointLightDraw& spot, const Distance& distance) {
    constexpr int kPieces = 4;
    const float half = glm::radians(std::min(spot.spotAngle, 179.0f) * 0.5f);
    // Normalising a zero vector would give NaN, hence the +Z axis for a light with no direction.
    const glm::vec3 axis =
        glm::length(spot.direction) > 0 ? glm::normalize(spot.direction) : glm::vec3(0, 0, 1);
    // Wide cones are all but spheres.
    if (half > glm::radians(70.0f)) return distance(spot.position) < spot.range;
    const float piece = spot.range / kPieces, slope = std::tan(half);
    for (int i = 0; i < kPieces; ++i) {
        const float far = piece * static_cast<float>(i + 1);
        const glm::vec3 middle = spot.position + axis * (far - piece * 0.5f);
        // Each sphere sits at the middle of its slice and reaches the rim of the slice's wide end,
        // so it covers the whole slice. With range 8 and a half angle of 45 degrees, slices are 2
        // long and the first radius is sqrt(1 + 4) = 2.24.
        const float radius = std::sqrt(piece * piece * 0.25f + far * slope * far * slope);
        if (distance(middle) < radius) return true;
    }
    return false;
}

}  // namespace

// The distance turns negative inside the sphere, which still counts as within reach.
bool ConeReaches(const PointLightDraw& spot, const Sphere& sphere) {
    return ConeSpheresReach(spot, [&](const glm::vec3& point) {
        return glm::distance(point, sphere.center) - sphere.radius;
    });
}

// The model matrix turns the box into a centre, three unit axes and half lengths along them. This
// assumes the axes stay perpendicular, as they do under rotation and scaling.
bool ConeReaches(const PointLightDraw& spot, const Box& box, const glm::mat4& model) {
    const glm::vec3 center(model * glm::vec4((box.low + box.high) * 0.5f, 1));
    glm::vec3 axes[3];
    float halves[3];
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 column(model[i]);
        const float length = glm::length(column);
        // An axis flattened to nothing becomes a zero vector with half length 0, so it adds no
        // distance and no division by zero occurs.
        axes[i] = length > 0 ? column / length : glm::vec3(0);
        halves[i] = length * (box.high[i] - box.low[i]) * 0.5f;
    }
    return ConeSpheresReach(spot, [&](const glm::vec3& point) {
        // Distance to the box combines the overshoot past each pair of faces: 3 along one axis and
        // 4 along another give 5, and a point inside gives 0.
        float outside = 0;
        for (int i = 0; i < 3; ++i) {
            const float past =
                std::max(std::abs(glm::dot(point - center, axes[i])) - halves[i], 0.0f);
            outside += past * past;
        }
        return std::sqrt(outside);
    });
}

// The box is dropped only when all eight corners are behind the same plane, so one large enough to
// surround the volume is kept.
bool Frustum::Intersects(const glm::vec3& low, const glm::vec3& high,
                         const glm::mat4& model) const {
    glm::vec3 corners[8];
    // Each bit of `i` picks high or low for one axis: 5 means high x, low y, high z.
    for (int i = 0; i < 8; ++i)
        corners[i] = glm::vec3(model * glm::vec4(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y,
                                                 i & 4 ? high.z : low.z, 1));
    for (const glm::vec4& plane : planes) {
        bool outside = true;
        for (const glm::vec3& corner : corners)
            outside = outside && glm::dot(glm::vec3(plane), corner) + plane.w < 0;
        if (outside) return false;
    }
    return true;
}

// The returned pointers refer into `lights`, so that vector must outlive them and stay unmodified
// meanwhile.
std::vector<const PointLightDraw*> LightsReaching(const std::vector<PointLightDraw>& lights,
                                                  const Sphere& bounds, int limit,
                                                  const glm::vec3& viewer, const Box* box,
                                                  const glm::mat4& model) {
    std::vector<std::pair<float, const PointLightDraw*>> reaching;
    for (const PointLightDraw& light : lights) {
        // Dropping non-positive ranges here also protects the divisions by range below.
        if (light.range <= 0 || light.intensity <= 0) continue;
        if (light.spotAngle > 0 &&
            !(box ? ConeReaches(light, *box, model) : ConeReaches(light, bounds)))
            continue;
        // Measured to the sphere's surface, and 0 when the light is inside it.
        const float gap =
            std::max(0.0f, glm::distance(light.position, bounds.center) - bounds.radius);
        if (gap >= light.range) continue;
        // Squared in the score: a gap of 5 in a range of 10 leaves 0.5, which counts as 0.25.
        const float falloff = 1 - gap / light.range;
        const float brightness = std::max({light.color.r, light.color.g, light.color.b});
        // In ranges beyond the viewer: 1 while it reaches him, 1/2 one range short, 1/5 two.
        const float shortOfViewer =
            std::max(0.0f, glm::distance(light.position, viewer) - light.range) / light.range;
        const float seen = 1 / (1 + shortOfViewer * shortOfViewer);
        reaching.emplace_back(light.intensity * brightness * falloff * falloff * seen, &light);
    }
    // Equally strong lights keep their order in the list, so the choice at the cut-off does not
    // depend on the sort.
    std::stable_sort(reaching.begin(), reaching.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // A negative limit keeps none.
    const size_t keep = static_cast<size_t>(std::clamp(limit, 0, kMaxPointLights));
    if (reaching.size() > keep) reaching.resize(keep);
    std::vector<const PointLightDraw*> picked;
    for (const auto& entry : reaching) picked.push_back(entry.second);
    return picked;
}

}  // namespace engine
