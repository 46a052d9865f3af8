#pragma once

namespace engine {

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
    unsigned texture() const { return depthTexture; }
    int size() const { return current; }

private:
    unsigned framebuffer = 0;
    unsigned depthTexture = 0;
    int current = 0;
};

}  // namespace engine
