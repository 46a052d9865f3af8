#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

// A label: UTF-8 text in the game's font, wrapped to its rectangle.
class Text : public Graphic {
    FACILITY_COMPONENT(Text, Graphic)

public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

}  // namespace engine
