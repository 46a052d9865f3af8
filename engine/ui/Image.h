#pragma once

#include <memory>

#include "engine/Assets.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A picture, or a plain rectangle of its colour when it has no sprite (fades, tints, panels).
// The sprite's pixels are tinted by the colour.
class Image : public Graphic {
    FACILITY_COMPONENT(Image, Graphic)

public:
    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;
};

}  // namespace engine
