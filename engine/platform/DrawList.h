#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/TextureSampler.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Mesh;
class Font;
struct Bitmap;

// What one frame asks the renderer to draw, in plain values: the drawing code never reads
// scene objects, so scenes, tests and benchmarks fill these the same way.

enum class ShaderKind {
    Standard,  // lit by the sun and the point and spot lights, fogged, shadowed
    Unlit,     // the colour as is (still fogged)
};

struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    // The run of the mesh's triangle indices drawn; a count below 0 draws them all. Runs are a
    // mesh's sub-meshes, which cover it in order: the passes that draw only shapes (shadow maps,
    // the outline's mask) draw the whole mesh for the run at 0 and skip the others.
    uint32_t firstIndex = 0;
    int indexCount = -1;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    std::shared_ptr<const Bitmap> texture;  // none: plain colour
    ShaderKind shader = ShaderKind::Standard;
    // Tangent space, red along +u, green along +v (down the picture); none: the mesh's normals.
    std::shared_ptr<const Bitmap> normalMap;
    glm::vec3 emission{0.0f};                   // added after lighting, times emissionMap
    std::shared_ptr<const Bitmap> emissionMap;  // none: white
    float specular = 0;                         // highlight strength; 0: none
    float shininess = 32;
    // A model's pictures beyond those: how far its normal map tilts, the ambient light that
    // reaches it (red; 1 + strength * (red - 1)), and its metallic (blue) and roughness (green)
    // times `metallicRoughness`, which replace specular and shininess per pixel (HighlightOf).
    float normalScale = 1;
    std::shared_ptr<const Bitmap> occlusionMap;
    float occlusionStrength = 1;
    std::shared_ptr<const Bitmap> specularMap;
    glm::vec2 metallicRoughness{1.0f};
    // How each picture is sampled, and which lie on the mesh's second uv set (bits below).
    TextureSampler textureSampler, normalSampler, emissionSampler, occlusionSampler,
        specularSampler;
    uint8_t secondUv = 0;
    static constexpr uint8_t kTextureUv2 = 1, kNormalUv2 = 2, kEmissionUv2 = 4, kOcclusionUv2 = 8,
                             kSpecularUv2 = 16;
    glm::vec2 tiling{1.0f};  // picture repeats per uv unit, or per metre with worldUv
    bool worldUv = false;    // uv from the world position across the face's main axis
    bool castShadows = true;
    bool outline = false;
    glm::vec4 outlineColor{1.0f, 0.85f, 0.2f, 1.0f};
    float outlineWidth = 4.0f;  // pixels at 720 lines; scaled with the drawable height
};

struct DirectionalLightDraw {
    glm::vec3 direction{0.3f, -1.0f, 0.4f};  // where the light travels
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.8f;
};

// A point light, or a spot light when it has a cone angle.
struct PointLightDraw {
    glm::vec3 position{0.0f};
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;           // no light beyond
    glm::vec3 direction{0, 0, 1};  // a spot light's axis
    float spotAngle = 0;           // a spot light's whole cone in degrees; 0: all round
    bool shadows = false;          // a spot light's shadows (the nearest such spot casts them)
    float shadowStrength = 0.8f;
};

// What the lit pass may spend on one view (from the quality preset).
struct QualityDraw {
    int shadowMapSize = 1024;
    int shadowTaps = 1;           // 1, 4 or 9
    int lightsPerObject = 4;      // the strongest of the lights that reach an object
    bool surfaceDetail = true;    // normal maps and highlights
    int spotShadowMapSize = 512;  // 0: no spot light casts shadows
    // Light and fog at the vertices, long faces cut into cells of this many metres; 0: per
    // pixel. Shadows stay per pixel; there are no normal maps or highlights.
    float vertexLightingCell = 0;
    // Pictures seen smaller than drawn take their nearest texel (of the nearest mip level).
    bool nearestMinification = false;
};

enum class FogMode { Off, Linear, Exponential, ExponentialSquared };

struct FogDraw {
    FogMode mode = FogMode::Off;
    glm::vec3 color{0.5f};
    float density = 0.01f;  // exponential modes
    float start = 0.0f;     // linear
    float end = 300.0f;     // linear
};

struct CameraDraw {
    glm::mat4 view{1.0f};  // world to camera, camera looking along -Z (GL)
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    bool clearColor = true;  // false: keep what earlier cameras drew, clear depth only
    glm::vec4 background{0.19f, 0.30f, 0.47f, 1.0f};
    glm::vec4 viewport{0, 0, 1, 1};  // normalised x, y (from bottom left), width, height
};

// The camera's frame for a left-handed world (+Z forward, +Y up) as the runtime uses.
CameraDraw MakeCamera(const glm::vec3& position, const glm::mat4& rotation, float fovDegrees,
                      float aspect, float nearPlane, float farPlane);

// A one-pixel line in world space, drawn unlit and depth-tested.
struct LineDraw {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    glm::vec4 colour{1.0f};
};

struct SceneDraw {
    CameraDraw camera;
    std::vector<MeshDraw> meshes;
    std::vector<LineDraw> lines;
    std::optional<DirectionalLightDraw> sun;
    std::vector<PointLightDraw> pointLights;  // each object gets those that reach it
    glm::vec3 ambient{0.2f};
    FogDraw fog;
    bool shadows = true;
    float shadowDistance = 40.0f;  // around the camera
    QualityDraw quality;
};

constexpr int kMaxPointLights = 8;

// The pass that carries the 3D view to the window: vignette, film grain and gamma.
struct FinalPassDraw {
    bool on = false;
    float vignette = 0;  // darkening of the corners, 0 to 1 (black corners)
    float grain = 0;     // amplitude of the noise, in colour units
    float gamma = 1;     // output about colour ^ (1 / gamma), for gamma 0.5 to 2
    float time = 0;      // seconds; moves the grain
    // Grain, and the gamma per pixel; else the vignette alone per pixel, the gamma given to the
    // light (at the vertices when they are lit there) and no grain.
    bool full = true;
};

// What a whole frame asks of the renderer before its views.
struct FrameDraw {
    float renderScale = 1;  // the 3D views' fraction of the window; the overlay stays sharp
    FinalPassDraw finalPass;
    // Rows of the window at its top and bottom that the overlay hides whole: the views leave
    // them undrawn.
    int hiddenTop = 0;
    int hiddenBottom = 0;
};

// Screen space: pixels of the drawable, origin top left, y down.
struct ScreenRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

using TextAlign = TextAnchor;

struct QuadDraw {
    ScreenRect rect;
    glm::vec4 color{1.0f};
    std::shared_ptr<const Bitmap> texture;  // none: plain colour
    glm::vec4 uv{0, 0, 1, 1};               // u0, v0 (top), u1, v1
    std::optional<ScreenRect> clip;
};

struct TextDraw {
    std::string text;                  // UTF-8
    std::shared_ptr<const Font> font;  // none: the default font
    float fontSize = 14;
    glm::vec4 color{0, 0, 0, 1};
    ScreenRect rect;
    TextAlign alignment = TextAlign::UpperLeft;
    bool wrap = true;
    std::optional<ScreenRect> clip;
};

// The 2D layer over the 3D view, drawn in the order added (later on top).
struct OverlayDraw {
    struct Item {
        enum class Kind { Quad, Text } kind;
        size_t index;
    };
    std::vector<QuadDraw> quads;
    std::vector<TextDraw> texts;
    std::vector<Item> order;

    void Add(QuadDraw quad) {
        order.push_back({Item::Kind::Quad, quads.size()});
        quads.push_back(std::move(quad));
    }
    void Add(TextDraw text) {
        order.push_back({Item::Kind::Text, texts.size()});
        texts.push_back(std::move(text));
    }
    void Clear() {
        quads.clear();
        texts.clear();
        order.clear();
    }
};

}  // namespace engine
