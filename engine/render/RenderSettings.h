#pragma once

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class FogModeSetting { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// The scene's light and fog: read from the scene file's "settings": {"render": {...}} when a
// scene loads (missing keys keep the defaults), changeable by code while it runs.
class RenderSettings {
public:
    static bool fog;
    static FogModeSetting fogMode;
    static glm::vec4 fogColor;
    static float fogDensity;
    static float fogStartDistance;
    static float fogEndDistance;
    static glm::vec4 ambientLight;
    // The final pass (when the quality preset has it): corner darkening 0 to 1, film grain
    // amplitude, display gamma. The defaults leave the picture as drawn.
    static float vignette;
    static float grain;
    static float gamma;

    // Back to the defaults, then the values of `render` (an object); problems are returned as
    // text naming the key, and the key keeps its default.
    static std::string Apply(const nlohmann::json& render);
    static void Reset();
};

enum class QualityPreset { Low, Medium, High };

// What a preset spends on drawing.
struct QualityLevel {
    int shadowMapSize;         // texels along each side of the sun's shadow map; 0: no sun shadow
    int shadowTaps;            // filtered lookups per shadowed pixel: 1, 4 or 9
    int lightsPerObject;       // the point and spot lights that light one object at most
    bool finalPass;            // vignette, film grain and gamma
    bool fullFinalPass;        // grain and gamma per pixel; else vignette only, gamma with light
    bool surfaceDetail;        // normal maps and highlights
    int spotShadowMapSize;     // the shadowed spot light's map; 0: spot lights cast none
    float vertexLightingCell;  // light and fog at vertices this far apart at most; 0: per pixel
    // Pictures seen smaller than drawn take their nearest texel of the nearest mip level (up
    // close they stay filtered).
    bool nearestMinification;
};

// What the player can switch in the options: shadows all on or all off, the quality preset and
// the render scale (the 3D view's fraction of the window; 0 holds the frame time automatically).
// The preset and the scale are preferences ("quality", "renderScale"); a command line can
// override both for one run without storing them.
class QualitySettings {
public:
    static bool shadows() { return shadowsOn; }
    static void SetShadows(bool on) { shadowsOn = on; }

    static QualityPreset preset();
    static void SetPreset(QualityPreset preset);
    // The level drawn now: the preset's, or the one OverrideLevel set.
    static const QualityLevel& level();
    static const QualityLevel& Level(QualityPreset preset);
    // A level of no preset for this run (settings compared side by side); nullopt: the preset's.
    static void OverrideLevel(std::optional<QualityLevel> level) { levelOverride = level; }
    // A preset's name, then any of its fields changed as ":field=value" (shadowMap, taps,
    // lights, final, fullFinal, detail, spotShadowMap, cell, nearestMin; 0 or 1 for a switch), e.g.
    // "medium:lights=4:cell=0"; nullopt and `error` for anything else.
    static std::optional<QualityLevel> ParseLevel(std::string_view text, std::string& error);
    static float renderScale();
    static void SetRenderScale(float scale);
    static constexpr float kAutomatic = 0;
    static constexpr float kMinRenderScale = 0.5f;

    // For this run only; nullopt leaves the preference in charge.
    static void Override(std::optional<QualityPreset> preset, std::optional<float> scale);

    static const char* Name(QualityPreset preset);
    // "low", "medium" or "high"; nullopt for anything else.
    static std::optional<QualityPreset> Parse(std::string_view name);

private:
    static bool shadowsOn;
    static std::optional<QualityPreset> presetOverride;
    static std::optional<float> scaleOverride;
    static std::optional<QualityLevel> levelOverride;
};

}  // namespace engine
