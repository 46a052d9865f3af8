#pragma once

#include <glm/vec4.hpp>

#include "engine/Component.h"

namespace engine {

class Canvas;
class RectTransform;

// Something a canvas draws: an image or a text. It fills its RectTransform and, as a raycast
// target, takes pointer hits there for its object and the objects above it.
class Graphic : public Component {
    FACILITY_COMPONENT(Graphic, Component)

public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    RectTransform& rectTransform() const;
    Canvas* canvas() const;
    // The colour to draw: `color` with its alpha multiplied by the canvas groups above.
    glm::vec4 EffectiveColor() const;
};

}  // namespace engine
