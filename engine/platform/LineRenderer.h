#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/DrawList.h"

namespace engine {

class GlProgram;

// Draws a view's debug lines: unlit, depth-tested against what the view drew, not writing
// depth, blended by their alpha. Needs a current GL context for its whole life.
class LineRenderer {
public:
    // Nullptr and `error` when the program does not build.
    static std::unique_ptr<LineRenderer> Create(std::string& error);
    ~LineRenderer();
    LineRenderer(const LineRenderer&) = delete;
    LineRenderer& operator=(const LineRenderer&) = delete;

    // Returns the number of draw calls made (0 without lines).
    int Draw(const std::vector<LineDraw>& lines, const glm::mat4& viewProjection);

private:
    struct Vertex {
        float x, y, z;
        float r, g, b, a;
    };
    LineRenderer() = default;

    std::unique_ptr<GlProgram> program;
    unsigned vao = 0;
    unsigned vbo = 0;
    std::vector<Vertex> vertices;  // reused from frame to frame
};

}  // namespace engine
