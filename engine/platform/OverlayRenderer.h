#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/DrawList.h"
#include "engine/platform/OverlayBatches.h"

namespace engine {

class GlProgram;
class GpuCache;
class SpriteCoverage;
class UiAtlas;

// Draws the 2D layer: coloured and textured quads and text, in as few draws as their pictures
// and clips allow (BatchOverlay), small sprites and the default font from one atlas page, plain
// quads without a picture, pictures only where they have ink, with one upload of the frame's
// vertices.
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
    explicit OverlayRenderer(GpuCache& cache);
    void SetClip(const std::optional<ScreenRect>& clip, glm::ivec2 screen) const;

    GpuCache& cache;
    std::unique_ptr<GlProgram> program;       // quads and text from a picture
    std::unique_ptr<GlProgram> plainProgram;  // plain quads: no lookup
    std::unique_ptr<UiAtlas> atlas;
    std::unique_ptr<SpriteCoverage> coverage;
    unsigned vao = 0;
    unsigned vbo = 0;
    std::vector<OverlayVertex> vertices;  // the frame's, kept to reuse its storage
};

}  // namespace engine
