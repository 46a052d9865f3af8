#pragma once

#include <glm/vec2.hpp>

namespace engine {

// Which axes an on-screen stick reports.
enum class AxisOptions { Both, Horizontal, Vertical };

// The stick's input for a pointer `offset` screen pixels from the centre of its base, whose
// half-width and half-height are `radius`: the offset in radii, with the axis not reported set
// to 0, zero inside the dead zone (a length in radii), and never longer than 1.
glm::vec2 JoystickInput(glm::vec2 offset, glm::vec2 radius, AxisOptions axes, float deadZone);

// Snaps one component of the stick's input to -1, 0 or +1 by the direction of the whole input:
// with both axes, the horizontal value is 0 within 22.5 degrees of straight up or down and the
// vertical value is 0 within 22.5 degrees of level (eight directions); with one axis it is the
// value's sign. 0 stays 0.
float SnapAxis(float value, glm::vec2 input, AxisOptions axes, bool horizontal);

// Degrees (0 to 180) between two vectors; 0 when either is (nearly) zero.
float AngleBetween(glm::vec2 a, glm::vec2 b);

}  // namespace engine
