/*
 * Builds the six primitive meshes and works out normals, bounds and validity for meshes. Each
 * shape is put together from quads or from rings turned about Y, with no care for triangle order;
 * MakePrimitiveMesh then turns the triangles to agree with the normals, so a builder must supply
 * correct normals. SharedPrimitiveMesh builds the whole set once and hands out the same constant
 * meshes from then on.
 */
#include "engine/Mesh.h"

#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <mutex>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Puts every triangle in the clockwise-from-outside order, judged by its vertex normals.
void OrientTriangles(Mesh& mesh) {
    // Adding to t, rather than subtracting from size(), keeps the bound from wrapping round on an
    // empty list.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        const glm::vec3 face =
            glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        const glm::vec3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        // The plane's first triangle has face (0, -100, 0) and normal sum (0, 3, 0). Their dot
        // product is -300, so 0, 1, 2 becomes 0, 2, 1.
        if (glm::dot(face, normal) < 0) std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
    }
}

// The axes reach from the centre to the edges, so they are half the side lengths. Each quad gets
// its own four vertices, which lets neighbouring faces keep different normals at a shared edge.
void AddQuad(Mesh& mesh, glm::vec3 center, glm::vec3 axisU, glm::vec3 axisV, glm::vec3 normal) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    const std::array<glm::vec2, 4> corners{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    for (const glm::vec2 corner : corners) {
        mesh.vertices.push_back(center + corner.x * axisU + corner.y * axisV);
        mesh.normals.push_back(normal);
        mesh.uv.push_back(corner * 0.5f + 0.5f);
    }
    mesh.triangles.insert(mesh.triangles.end(),
                          {base, base + 1, base + 2, base, base + 2, base + 3});
}

Mesh Cube() {
    Mesh mesh;
    mesh.name = "Cube";
    const std::array<glm::vec3, 6> normals{
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
    for (const glm::vec3 n : normals) {
        // u must not be parallel to n, or the cross product below is zero and the face collapses;
        // top and bottom therefore take X instead of Y.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        AddQuad(mesh, n * 0.5f, u * 0.5f, v * 0.5f, n);
    }
    return mesh;
}

Mesh Plane() {
    Mesh mesh;
    mesh.name = "Plane";
    // Half sides of 5 make a 10 by 10 square facing up.
    AddQuad(mesh, {0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
    return mesh;
}

Mesh Quad() {
    Mesh mesh;
    mesh.name = "Quad";
    AddQuad(mesh, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return mesh;
}

// A sphere-like body of revolution about Y: rings of `slices` vertices at the given heights and
// radii, with per-ring normals.
struct Ring {
    float y;
    float radius;
    glm::vec2 normal;  // (outward, up)
};

// Needs at least two rings, because the texture coordinate divides by rings.size() - 1.
void AddRevolution(Mesh& mesh, const std::vector<Ring>& rings, int slices) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        // Makes one vertex more than slices. The last lies where the first does but has u = 1
        // instead of 0, so the texture does not run backwards across the closing strip.
        for (int s = 0; s <= slices; ++s) {
            const float angle = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
            const glm::vec3 out(std::cos(angle), 0, std::sin(angle));
            mesh.vertices.push_back(out * rings[r].radius + glm::vec3(0, rings[r].y, 0));
            mesh.normals.push_back(
                glm::normalize(out * rings[r].normal.x + glm::vec3(0, rings[r].normal.y, 0)));
            mesh.uv.push_back({static_cast<float>(s) / static_cast<float>(slices),
                               static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
        }
    }
    const auto stride = static_cast<uint32_t>(slices + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
            // a and b are neighbours on one ring, c and d their partners on the next. With base 0,
            // 24 slices, r = 1 and s = 2 they are 27, 28, 52 and 53, giving triangles 27, 28, 53
            // and 27, 53, 52.
            const uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
        }
    }
}

Mesh Sphere() {
    Mesh mesh;
    mesh.name = "Sphere";
    constexpr int kRings = 16;
    std::vector<Ring> rings;
    for (int i = 0; i <= kRings; ++i) {
        // phi climbs from pole to pole: i = 8 gives 0, so height 0, radius 0.5 and a normal
        // straight outward.
        const float phi = -kPi / 2 + kPi * static_cast<float>(i) / kRings;
        rings.push_back(
            {0.5f * std::sin(phi), 0.5f * std::cos(phi), {std::cos(phi), std::sin(phi)}});
    }
    AddRevolution(mesh, rings, 24);
    return mesh;
}

Mesh Capsule() {
    Mesh mesh;
    mesh.name = "Capsule";
    constexpr int kCapRings = 8;
    std::vector<Ring> rings;
    for (int i = 0; i <= kCapRings; ++i) {
        const float phi = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / kCapRings;
        rings.push_back(
            {-0.5f + 0.5f * std::sin(phi), 0.5f * std::cos(phi), {std::cos(phi), std::sin(phi)}});
    }
    // Starts at phi = 0 again, one unit above the last ring of the lower cap. The strip between
    // those two rings is the straight side, and the total height is 2.
    for (int i = 0; i <= kCapRings; ++i) {
        const float phi = (kPi / 2) * static_cast<float>(i) / kCapRings;
        rings.push_back(
            {0.5f + 0.5f * std::sin(phi), 0.5f * std::cos(phi), {std::cos(phi), std::sin(phi)}});
    }
    AddRevolution(mesh, rings, 24);
    return mesh;
}

Mesh Cylinder() {
    Mesh mesh;
    mesh.name = "Cylinder";
    AddRevolution(mesh, {{-1, 0.5f, {1, 0}}, {1, 0.5f, {1, 0}}}, 24);
    // The caps have their own rim vertices, because the side's normals point outward and sharing
    // them would round the edge. With y at -1 or 1, it also serves as the cap's normal.
    for (const float y : {-1.0f, 1.0f}) {
        const auto center = static_cast<uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back({0, y, 0});
        mesh.normals.push_back({0, y, 0});
        mesh.uv.push_back({0.5f, 0.5f});
        for (int s = 0; s <= 24; ++s) {
            const float angle = 2 * kPi * static_cast<float>(s) / 24;
            mesh.vertices.push_back({0.5f * std::cos(angle), y, 0.5f * std::sin(angle)});
            mesh.normals.push_back({0, y, 0});
            mesh.uv.push_back({0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)});
        }
        // Both caps use the same order, so one disagrees with its normal until OrientTriangles
        // turns it. At s = 23 the last index is center + 25, the closing rim vertex.
        for (uint32_t s = 0; s < 24; ++s)
            mesh.triangles.insert(mesh.triangles.end(), {center, center + 1 + s, center + 2 + s});
    }
    return mesh;
}

}  // namespace

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), glm::vec3(0));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised: its length is twice the triangle's area, so larger triangles pull the
        // shared normal harder.
        const glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    // Vertices without a usable triangle have a zero sum, which cannot be normalised, so they
    // point up.
    for (glm::vec3& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0);
    MarkChanged();
}

// Taken per component, so the corner need not be a vertex: (1, 5, 0) and (2, 3, 0) give (1, 3, 0).
// An empty mesh has both bounds at zero.
glm::vec3 Mesh::BoundsMin() const {
    if (vertices.empty()) return glm::vec3(0);
    glm::vec3 low = vertices.front();
    for (const glm::vec3& v : vertices) low = glm::min(low, v);
    return low;
}

glm::vec3 Mesh::BoundsMax() const {
    if (vertices.empty()) return glm::vec3(0);
    glm::vec3 high = vertices.front();
    for (const glm::vec3& v : vertices) high = glm::max(high, v);
    return high;
}

// Normals are required for each vertex, while the other per-vertex lists may be empty. A mesh with
// nothing in it passes.
bool Mesh::IsValid() const {
    if (normals.size() != vertices.size()) return false;
    if (!uv.empty() && uv.size() != vertices.size()) return false;
    if (!uv2.empty() && uv2.size() != vertices.size()) return false;
    if (!colors.empty() && colors.size() != vertices.size()) return false;
    if (!occlusion.empty() && occlusion.size() != vertices.size()) return false;
    if (triangles.size() % 3 != 0) return false;
    for (const uint32_t index : triangles)
        if (index >= vertices.size()) return false;
    // A run must hold whole triangles and stay inside the list: with 12 indices, one starting at 6
    // may have at most 6. Checking firstIndex first keeps the subtraction from wrapping.
    for (const SubMesh& run : subMeshes)
        if (run.firstIndex % 3 != 0 || run.indexCount % 3 != 0 ||
            run.firstIndex > triangles.size() || run.indexCount > triangles.size() - run.firstIndex)
            return false;
    return true;
}

Mesh MakePrimitiveMesh(PrimitiveType type) {
    Mesh mesh;
    switch (type) {
        case PrimitiveType::Sphere:
            mesh = Sphere();
            break;
        case PrimitiveType::Capsule:
            mesh = Capsule();
            break;
        case PrimitiveType::Cylinder:
            mesh = Cylinder();
            break;
        case PrimitiveType::Cube:
            mesh = Cube();
            break;
        case PrimitiveType::Plane:
            mesh = Plane();
            break;
        case PrimitiveType::Quad:
            mesh = Quad();
            break;
    }
    // Must follow the builders, since several of them emit triangles that run against their
    // normals.
    OrientTriangles(mesh);
    return mesh;
}

namespace {

struct NamedPrimitive {
    const char* name;
    PrimitiveType type;
};
constexpr NamedPrimitive kPrimitives[] = {
    {"Sphere", PrimitiveType::Sphere},     {"Capsule", PrimitiveType::Capsule},
    {"Cylinder", PrimitiveType::Cylinder}, {"Cube", PrimitiveType::Cube},
    {"Plane", PrimitiveType::Plane},       {"Quad", PrimitiveType::Quad},
};

}  // namespace

const char* PrimitiveName(PrimitiveType type) {
    for (const NamedPrimitive& primitive : kPrimitives)
        if (primitive.type == type) return primitive.name;
    // This fallback is not in the table, so PrimitiveFromName does not accept it.
    return "Primitive";
}

std::optional<PrimitiveType> PrimitiveFromName(std::string_view name) {
    for (const NamedPrimitive& primitive : kPrimitives)
        if (name == primitive.name) return primitive.type;
    return std::nullopt;
}

// The first call builds the whole set, and call_once makes other threads wait until it is
// finished. Types index the array directly, so a new one needs a larger array as well as a case in
// MakePrimitiveMesh.
std::shared_ptr<const Mesh> SharedPrimitiveMesh(PrimitiveType type) {
    static std::once_flag built;
    static std::array<std::shared_ptr<const Mesh>, 6> meshes;
    std::call_once(built, [] {
        for (size_t i = 0; i < meshes.size(); ++i)
            meshes[i] =
                std::make_shared<const Mesh>(MakePrimitiveMesh(static_cast<PrimitiveType>(i)));
    });
    return meshes[static_cast<size_t>(type)];
}

}  // namespace engine
