#include "engine/render/RenderSettings.h"

#include <nlohmann/json.hpp>

namespace engine {

bool RenderSettings::fog = false;
FogModeSetting RenderSettings::fogMode = FogModeSetting::ExponentialSquared;
glm::vec4 RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1.0f};
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0;
float RenderSettings::fogEndDistance = 300;
glm::vec4 RenderSettings::ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
bool QualitySettings::shadowsOn = true;

void RenderSettings::Reset() {
    fog = false;
    fogMode = FogModeSetting::ExponentialSquared;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogDensity = 0.01f;
    fogStartDistance = 0;
    fogEndDistance = 300;
    ambientLight = {0.21f, 0.23f, 0.26f, 1.0f};
}

namespace {

bool ReadColor(const nlohmann::json& v, glm::vec4& out) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
    glm::vec4 color(1.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        color[static_cast<int>(i)] = v[i].get<float>();
    }
    out = color;
    return true;
}

bool ReadNumber(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}

}  // namespace

std::string RenderSettings::Apply(const nlohmann::json& render) {
    Reset();
    if (!render.is_object()) return render.is_null() ? "" : "\"render\" is not an object";
    std::string problems;
    auto fail = [&](const char* key) {
        problems += std::string(problems.empty() ? "" : "; ") + "\"" + key + "\" has a wrong value";
    };
    if (render.contains("fog")) {
        if (render["fog"].is_boolean())
            fog = render["fog"].get<bool>();
        else
            fail("fog");
    }
    if (render.contains("fogMode")) {
        const auto& mode = render["fogMode"];
        if (mode == "Linear")
            fogMode = FogModeSetting::Linear;
        else if (mode == "Exponential")
            fogMode = FogModeSetting::Exponential;
        else if (mode == "ExponentialSquared")
            fogMode = FogModeSetting::ExponentialSquared;
        else
            fail("fogMode");
    }
    if (render.contains("fogColor") && !ReadColor(render["fogColor"], fogColor)) fail("fogColor");
    if (render.contains("fogDensity") && !ReadNumber(render["fogDensity"], fogDensity))
        fail("fogDensity");
    if (render.contains("fogStartDistance") &&
        !ReadNumber(render["fogStartDistance"], fogStartDistance))
        fail("fogStartDistance");
    if (render.contains("fogEndDistance") && !ReadNumber(render["fogEndDistance"], fogEndDistance))
        fail("fogEndDistance");
    if (render.contains("ambientLight") && !ReadColor(render["ambientLight"], ambientLight))
        fail("ambientLight");
    return problems;
}

}  // namespace engine
