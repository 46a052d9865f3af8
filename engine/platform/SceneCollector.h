#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "engine/platform/DrawList.h"

namespace engine {

class SpriteBitmaps;

// Reads the running scene into one SceneDraw per drawing camera (lowest depth first): every
// enabled MeshRenderer on an active object with a mesh, the lights, fog and ambient light of
// RenderSettings, the shadow switch of QualitySettings, and the outline of objects under an
// enabled Outline.
class SceneCollector {
public:
    explicit SceneCollector(SpriteBitmaps& bitmaps) : bitmaps(bitmaps) {}

    std::vector<SceneDraw> Collect(glm::ivec2 drawableSize);

private:
    SpriteBitmaps& bitmaps;
};

}  // namespace engine
