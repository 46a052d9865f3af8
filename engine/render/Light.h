#pragma once

#include <glm/vec4.hpp>

#include "engine/Component.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

// A light of the scene. The brightest directional light is the sun (it alone casts
// shadows); point lights light what is within their range, spot lights within their range and
// their cone (`spotAngle` degrees across, along the object's forward axis).
class Light : public Component {
    FACILITY_COMPONENT(Light, Component)

public:
    LightType type = LightType::Point;  // "lightType" in content
    glm::vec4 color{1.0f};
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;
};

}  // namespace engine
