#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "engine/platform/DrawList.h"

namespace engine {

class SpriteBitmaps;
struct SubMesh;

// The draw of one sub-mesh of `object`'s mesh: its run of triangles with its own pictures over
// the object's. A part with a base colour picture of its own shows the picture's colours (the
// object's colour keeps only its alpha); a part with any picture of its own shows it on its own
// texture coordinates, once across them, with its own samplers and uv sets. Its highlight is
// the object's material's when that sets one, else the part's own (its metallic and roughness).
// A part over the whole mesh draws it whole.
MeshDraw SubMeshDraw(const MeshDraw& object, const SubMesh& run, SpriteBitmaps& bitmaps);

// Reads the running scene into one SceneDraw per drawing camera (lowest depth first): every
// enabled MeshRenderer on an active object with a mesh (a draw per sub-mesh), the lights, fog and
// ambient light of RenderSettings, the shadow switch of QualitySettings, and the outline of objects
// under an enabled Outline.
class SceneCollector {
public:
    explicit SceneCollector(SpriteBitmaps& bitmaps) : bitmaps(bitmaps) {}

    std::vector<SceneDraw> Collect(glm::ivec2 drawableSize);

private:
    SpriteBitmaps& bitmaps;
};

}  // namespace engine
