#pragma once

#include <glm/vec4.hpp>

#include "engine/Component.h"

namespace engine {

// The highlight drawn around an object (and its children) while it is on.
class Outline : public Component {
    FACILITY_COMPONENT(Outline, Component)

public:
    glm::vec4 OutlineColor{1.0f, 0.85f, 0.2f, 1.0f};
    float OutlineWidth = 4.0f;
    // The highlight follows the component's enabled flag: SetEnabled(true) shows it.
};

}  // namespace engine
