#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/DrawList.h"

namespace engine {

class GlProgram;
class GpuCache;

// Draws the 2D layer: coloured and textured quads and text, in order, batched while the
// texture and clip stay the same.
class OverlayRenderer {
public:
    // Nullptr and `error` when the program does not build.
    static std::unique_ptr<OverlayRenderer> Create(GpuCache& cache, std::string& error);
    ~OverlayRenderer();
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    // Returns the number of draw calls made.
    int Draw(const OverlayDraw& overlay, glm::ivec2 drawableSize);

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    explicit OverlayRenderer(GpuCache& cache);
    void AddQuad(const ScreenRect& rect, const glm::vec4& uv, const glm::vec4& color);
    void Switch(unsigned texture, const std::optional<ScreenRect>& clip);
    void Flush();

    GpuCache& cache;
    std::unique_ptr<GlProgram> program;
    unsigned vao = 0;
    unsigned vbo = 0;
    std::vector<Vertex> vertices;
    unsigned currentTexture = 0;
    std::optional<ScreenRect> currentClip;
    glm::ivec2 screen{0, 0};
    int drawCalls = 0;
};

}  // namespace engine
