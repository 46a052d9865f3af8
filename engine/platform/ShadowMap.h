#pragma once

#include <glm/mat4x4.hpp>
#include <vector>

namespace engine {

// One shape drawn into a shadow map, where it stood.
struct CasterKey {
    const void* shape = nullptr;
    unsigned name = 0;  // its GL vertex array
    glm::mat4 model{1.0f};
    bool operator==(const CasterKey&) const = default;
};

// A depth texture with its framebuffer, read through a comparing sampler (sampler2DShadow) with
// a linear filter, so one lookup already blends four texels. Needs the GL context current for
// its whole life.
class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Makes the map `size` texels square (only when that changed); `name` is for the log.
    void Ensure(int size, const char* name);
    // Binds its framebuffer and viewport and clears the depth, for drawing casters.
    void BeginDrawing() const;
    // True when the map already holds these casters seen from `viewProjection` (a flickering
    // lamp changes its brightness, not its pose); otherwise remembers them for the next frame.
    bool Holds(const glm::mat4& viewProjection, const std::vector<CasterKey>& casters);
    unsigned texture() const { return depthTexture; }
    int size() const { return current; }

private:
    unsigned framebuffer = 0;
    unsigned depthTexture = 0;
    int current = 0;
    bool drawn = false;
    glm::mat4 drawnViewProjection{1.0f};
    std::vector<CasterKey> drawnCasters;
};

}  // namespace engine
