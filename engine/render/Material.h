#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/Reflection.h"

namespace engine {

class Sprite;

// How a surface looks: a named shader, a colour and an optional picture. Content files under
// materials/ hold them ({"shader": "Standard", "color": [1, 0, 0, 1]}); code makes new ones.
class Material {
public:
    static void Reflect(Reflector<Material>& reflector);

    // "Standard" (lit, fogged, shadowed) or "Unlit/Color" / "Unlit/Texture" (colour as is).
    // Other names draw as "Standard", with one warning per name.
    std::string shader = "Standard";
    glm::vec4 color{1.0f};
    std::shared_ptr<Sprite> mainTexture;

    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    bool IsUnlit() const;
};

}  // namespace engine
