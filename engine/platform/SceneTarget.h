#pragma once

#include <glm/vec2.hpp>

namespace engine {

// An off-screen colour and depth buffer the 3D views are drawn into when they are not drawn
// straight to the window (a render scale below 1, or a final pass). Needs the GL context
// current for its whole life.
class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Makes the buffers `size` pixels (only when that changed); false when the driver refuses.
    bool Ensure(glm::ivec2 size);
    unsigned framebuffer() const { return fbo; }
    unsigned colorTexture() const { return color; }
    glm::ivec2 Size() const { return current; }

private:
    void Free();

    unsigned fbo = 0;
    unsigned color = 0;
    unsigned depth = 0;
    glm::ivec2 current{0, 0};
};

}  // namespace engine
