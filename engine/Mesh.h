#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TextureSampler.h"

namespace engine {

class Sprite;

// One of a run's pictures: the picture, how it is sampled and which uv set it lies on.
struct ModelTexture {
    std::shared_ptr<Sprite> picture;
    TextureSampler sampler;
    bool secondUv = false;  // on Mesh::uv2, else on Mesh::uv

    explicit operator bool() const { return picture != nullptr; }
    Sprite* operator->() const { return picture.get(); }
};

// A run of a mesh's triangles with pictures of its own, from a model file's material. Where a
// picture is missing the object's material gives it; the shader always comes from the object's
// material (unless the run is unlit), the highlight too unless the run has its own, and so does the
// colour of a run without a base colour picture (a model's base colours are its vertex colours,
// times that colour).
struct SubMesh {
    uint32_t firstIndex = 0;  // into Mesh::triangles, a multiple of 3
    uint32_t indexCount = 0;
    ModelTexture baseColorMap;
    ModelTexture normalMap;    // as Material::normalMap
    float normalScale = 1;     // how far the map tilts the normals (its red and green scaled)
    ModelTexture emissionMap;  // times `emission`
    glm::vec3 emission{0.0f};  // black: the object's material's glow
    // The ambient light that reaches the surface: 1 + occlusionStrength * (red - 1).
    ModelTexture occlusionMap;
    float occlusionStrength = 1;
    // The model's own highlight (from its metallic and roughness), else the object's material's.
    bool ownHighlight = false;
    float specular = 0;
    float shininess = 32;
    // Metallic in blue, roughness in green, times `metallicRoughness`; replaces the highlight's
    // strength and exponent per pixel where it is drawn.
    ModelTexture metallicRoughnessMap;
    glm::vec2 metallicRoughness{1.0f};
    bool unlit = false;  // its colour as is, whatever the object's material's shader
};

// Triangle geometry: one position, normal and texture coordinate per vertex (optionally a second
// texture coordinate and a colour), three indices per triangle. Front faces wind clockwise seen
// from outside (left-handed world), so (b - a) x (c - a) points along the outward normal.
class Mesh {
public:
    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec2> uv2;     // empty, or one per vertex
    std::vector<glm::vec4> colors;  // empty (white), or one per vertex; times the material's
    // Empty, or one per vertex: its run's occlusion at the vertex (1: open), for drawing lit at
    // the vertices.
    std::vector<float> occlusion;
    std::vector<uint32_t> triangles;
    // Empty: the whole mesh is one run drawn with its object's material. Else runs that cover
    // the triangles in order, each drawn on its own.
    std::vector<SubMesh> subMeshes;

    // Bump after editing the arrays so drawing uploads the new geometry.
    void MarkChanged() { ++revision; }
    uint32_t Revision() const { return revision; }

    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Axis-aligned bounds of the vertices; both zero for an empty mesh.
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;
    // Indices in range, a normal per vertex and sub-meshes within the triangles; what drawing
    // relies on.
    bool IsValid() const;

private:
    uint32_t revision = 0;
};

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// The runtime's primitive shapes: a unit cube, a sphere of diameter 1, a capsule 2 high and
// 1 wide, a cylinder 2 high and 1 wide, a 10 x 10 plane facing up, a 1 x 1 quad facing -Z.
Mesh MakePrimitiveMesh(PrimitiveType type);
// One shared, unchanging copy per primitive type.
std::shared_ptr<const Mesh> SharedPrimitiveMesh(PrimitiveType type);
// The shape's name as content writes it ("Cube"), and back; nullopt for a name that is none.
const char* PrimitiveName(PrimitiveType type);
std::optional<PrimitiveType> PrimitiveFromName(std::string_view name);

}  // namespace engine
