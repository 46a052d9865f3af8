#pragma once

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>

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

    // Back to the defaults, then the values of `render` (an object); problems are returned as
    // text naming the key, and the key keeps its default.
    static std::string Apply(const nlohmann::json& render);
    static void Reset();
};

// What the player can switch in the options: shadows all on or all off.
class QualitySettings {
public:
    static bool shadows() { return shadowsOn; }
    static void SetShadows(bool on) { shadowsOn = on; }

private:
    static bool shadowsOn;
};

}  // namespace engine
