#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/platform/DrawList.h"

namespace engine {

class GlProgram;

// What one draw needs of the lit program. Each combination is its own program: the software
// rasteriser runs both sides of a uniform branch, so work a draw does not need is compiled out.
struct LitVariant {
    bool textured = false;
    bool lit = true;
    bool sun = false;
    int shadowTaps = 0;  // 0, 1, 4 or 9
    FogMode fog = FogMode::Off;
    int points = 0;  // point lights and spot lights, together up to kMaxPointLights
    int spots = 0;
    bool normalMap = false;
    bool worldUv = false;
    int emissive = 0;  // 0 none, 1 a colour, 2 a colour times a picture
    bool specular = false;
    bool spotShadow = false;  // the first spot light casts shadows
    // The final look (the view goes straight to the window): 0 none, 1 vignette, gamma and grain
    // per pixel, 2 the vignette per pixel and the gamma with the light (kFinalLook).
    int finalLook = 0;
    int lookGamma = 0;  // the gamma's term: 0 none, 1 a lift, 2 a deepening
    // Light and fog at the vertices (no normal map or highlight); the shadows stay per pixel.
    bool perVertex = false;
    // A model's ambient occlusion: 0 none, 1 baked at the vertices (with perVertex), 2 its
    // picture per pixel.
    int occlusion = 0;
    bool specularMap = false;  // the highlight from a metallic-roughness picture per pixel
    // The pictures read on the second uv set: MeshDraw::secondUv's bits.
    int secondUv = 0;

    uint64_t Key() const;
    // The #define lines that select it.
    std::string Defines() const;
};

// The lit program's variants, each compiled on first use and kept. Needs the GL context current
// for its whole life.
class LitPrograms {
public:
    // Nullptr when the variant does not compile; the error is logged once per variant.
    GlProgram* For(const LitVariant& variant);
    // Compiles one variant now; false and `error` when it fails (a context that cannot draw).
    bool Check(const LitVariant& variant, std::string& error);
    size_t Compiled() const { return programs.size(); }

private:
    std::unordered_map<uint64_t, std::unique_ptr<GlProgram>> programs;
};

}  // namespace engine
