/*
 * Turns a list of coloured lines into one GL_LINES draw. Create builds the program and a vertex
 * array tied to one buffer; Draw flattens the lines into the kept vector, uploads it and draws.
 * Both need the GL context current, as does the destructor.
 */
#include "engine/platform/LineRenderer.h"

#include <epoxy/gl.h>

#include "engine/platform/GlProgram.h"
#include "engine/platform/GlVertexLayout.h"
#include "engine/platform/Shaders.h"

namespace engine {

std::unique_ptr<LineRenderer> LineRenderer::Create(std::string& error) {
    std::unique_ptr<LineRenderer> renderer(new LineRenderer());
    renderer->program = std::make_unique<GlProgram>("debug lines", shaders::kLineVertex,
                                                    shaders::kLineFragment, error);
    // Leaving here is harmless to the destructor: vao and vbo are still 0, so it deletes neither.
    if (!renderer->program->valid()) return nullptr;
    glGenVertexArrays(1, &renderer->vao);
    glGenBuffers(1, &renderer->vbo);
    glBindVertexArray(renderer->vao);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->vbo);
    // Three floats then four must match Vertex's layout, and vbo must already be bound, because
    // attribute pointers take the buffer bound when they are set.
    SetInterleavedFloatAttributes({3, 4});  // Vertex
    glBindVertexArray(0);
    return renderer;
}

LineRenderer::~LineRenderer() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
}

int LineRenderer::Draw(const std::vector<LineDraw>& lines, const glm::mat4& viewProjection) {
    if (lines.empty()) return 0;
    vertices.clear();
    for (const LineDraw& line : lines) {
        const glm::vec4& c = line.colour;
        vertices.push_back({line.from.x, line.from.y, line.from.z, c.r, c.g, c.b, c.a});
        vertices.push_back({line.to.x, line.to.y, line.to.z, c.r, c.g, c.b, c.a});
    }
    program->Use();
    program->Set("uViewProjection", viewProjection);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size()));
    glDisable(GL_BLEND);
    // Depth writes must come back on, since the mask would also stop a later depth clear.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return 1;
}

}  // namespace engine
