#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/Reflection.h"

namespace engine {

class Sprite;

// How a surface looks: a named shader, a colour, and optional pictures for its colour, its bumps
// and its glow. Content files under materials/ hold them ({"shader": "Standard", "color":
// [1, 0, 0, 1], "mainTexture": "textures/concrete.png", "normalMap": "textures/concrete_n.png",
// "worldUv": true, "tiling": [0.5, 0.5]}); code makes new ones.
class Material {
public:
    static void Reflect(Reflector<Material>& reflector);

    // "Standard" (lit, fogged, shadowed) or "Unlit/Color" / "Unlit/Texture" (colour as is).
    // Other names draw as "Standard", with one warning per name.
    std::string shader = "Standard";
    glm::vec4 color{1.0f};
    std::shared_ptr<Sprite> mainTexture;
    // Tangent-space normals: red along +u, green along +v (down the picture), blue out of the
    // surface. Only "Standard" surfaces use it.
    std::shared_ptr<Sprite> normalMap;
    // Light of the surface's own, added after lighting: emissionColor times emissionMap (white
    // when there is none). Black: no glow.
    glm::vec4 emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::shared_ptr<Sprite> emissionMap;
    // A highlight of the sun and lamps (Blinn-Phong): its strength, 0 for none, and exponent.
    float specular = 0;
    float shininess = 32;
    // Repeats of the pictures per unit of texture coordinate, or per metre with worldUv.
    glm::vec2 tiling{1.0f};
    // Texture coordinates from the world position across the face's main axis, so scaled boxes
    // (walls, floors) keep the pictures' size instead of stretching one copy over them.
    bool worldUv = false;

    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    bool IsUnlit() const;
};

// Our highlight for a model's metallic and roughness (0 to 1): smooth surfaces shine small and
// bright, rough ones not at all (roughness 1, the format's default, draws none); metal shines
// stronger. The lit shader maps a metallic-roughness picture's texels the same way.
struct Highlight {
    float specular = 0;
    float shininess = 32;
};
Highlight HighlightOf(float metallic, float roughness);

}  // namespace engine
