/*
 * Holds the stick's arithmetic, free of any widget state: a pixel offset becomes a bounded input,
 * and a component can then be snapped by the angle of the whole input.
 */
#include "engine/ui/JoystickMath.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace engine {

glm::vec2 JoystickInput(glm::vec2 offset, glm::vec2 radius, AxisOptions axes, float deadZone) {
    if (!(radius.x > 0 && radius.y > 0)) return {0.0f, 0.0f};
    glm::vec2 input = offset / radius;
    if (axes == AxisOptions::Horizontal) input.y = 0.0f;
    if (axes == AxisOptions::Vertical) input.x = 0.0f;
    const float length = glm::length(input);
    // Written as a negation so that a NaN length also counts as no input. Longer inputs are not
    // rescaled: 0.3 with a dead zone of 0.2 stays 0.3.
    if (!(length > deadZone)) return {0.0f, 0.0f};
    return length > 1.0f ? input / length : input;
}

float AngleBetween(glm::vec2 a, glm::vec2 b) {
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0.0f;
    const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

float SnapAxis(float value, glm::vec2 input, AxisOptions axes, bool horizontal) {
    if (value == 0.0f) return 0.0f;
    const float sign = value > 0.0f ? 1.0f : -1.0f;
    if (axes != AxisOptions::Both) return sign;
    // Input (0.3, 0.9) lies about 18 degrees from up, so horizontal gives 0 and vertical 1.
    const float angle = AngleBetween(input, {0.0f, 1.0f});
    if (horizontal) return (angle < 22.5f || angle > 157.5f) ? 0.0f : sign;
    return (angle > 67.5f && angle < 112.5f) ? 0.0f : sign;
}

}  // namespace engine
