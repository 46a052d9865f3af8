/*
 * Turns the frame's overlay list into GL draws. Create builds the programs, the atlas, the
 * coverage and one vertex array; Draw has BatchOverlay group the items, uploads their vertices in
 * one go, then walks the batches, switching clip, program and picture as needed. Packed vertices
 * and batches must keep the same order, since a running offset is all that ties them together.
 */
#include "engine/platform/OverlayRenderer.h"

#include <epoxy/gl.h>
#include <algorithm>
#include <cmath>

#include "engine/platform/Font.h"
#include "engine/platform/GlProgram.h"
#include "engine/platform/GlVertexLayout.h"
#include "engine/platform/GpuCache.h"
#include "engine/platform/Shaders.h"
#include "engine/platform/SpriteCoverage.h"
#include "engine/platform/UiAtlas.h"

namespace engine {

OverlayRenderer::OverlayRenderer(GpuCache& cache) : cache(cache) {}

std::unique_ptr<OverlayRenderer> OverlayRenderer::Create(GpuCache& cache, std::string& error) {
    std::unique_ptr<OverlayRenderer> renderer(new OverlayRenderer(cache));
    renderer->program = std::make_unique<GlProgram>("overlay", shaders::kOverlayVertex,
                                                    shaders::kOverlayFragment, error);
    if (!renderer->program->valid()) return nullptr;
    renderer->plainProgram = std::make_unique<GlProgram>("overlay plain", shaders::kOverlayVertex,
                                                         shaders::kOverlayPlainFragment, error);
    if (!renderer->plainProgram->valid()) return nullptr;
    renderer->atlas = std::make_unique<UiAtlas>(Font::Default());
    renderer->coverage = std::make_unique<SpriteCoverage>();
    glGenVertexArrays(1, &renderer->vao);
    glGenBuffers(1, &renderer->vbo);
    glBindVertexArray(renderer->vao);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->vbo);
    // The vertex array records this layout against the buffer bound now, so the buffer is bound
    // first; 2 + 2 + 4 floats must match the field order of OverlayVertex.
    SetInterleavedFloatAttributes({2, 2, 4});  // OverlayVertex
    glBindVertexArray(0);
    return renderer;
}

OverlayRenderer::~OverlayRenderer() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
}

void OverlayRenderer::SetClip(const std::optional<ScreenRect>& clip, glm::ivec2 screen) const {
    if (!clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    const int x = static_cast<int>(std::floor(clip->x));
    const int top = static_cast<int>(std::floor(clip->y));
    const int w = std::max(0, static_cast<int>(std::ceil(clip->width)));
    const int h = std::max(0, static_cast<int>(std::ceil(clip->height)));
    // GL counts rows from the bottom, the clip from the top: on a screen 720 high, a clip at y 10
    // and 20 high starts at 720 - 30 = 690. Sizes are held at 0 or more because glScissor rejects
    // negative ones.
    glScissor(x, screen.y - (top + h), w, h);
}

int OverlayRenderer::Draw(const OverlayDraw& overlay, glm::ivec2 drawableSize) {
    if (overlay.order.empty()) return 0;
    atlas->Include(overlay.quads);
    const std::vector<OverlayBatch> batches = BatchOverlay(overlay, atlas.get(), coverage.get());
    glViewport(0, 0, drawableSize.x, drawableSize.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha takes the source whole: 0.5 over an opaque target gives 0.5 + 0.5 = 1, where the
    // colour's factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The picture program goes last and so stays in use, which is what `used` starts from.
    for (GlProgram* each : {plainProgram.get(), program.get()}) {
        each->Use();
        each->Set("uScreen", glm::vec2(drawableSize));
    }
    program->Set("uTexture", 0);
    const GlProgram* used = program.get();
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);

    vertices.clear();
    for (const OverlayBatch& batch : batches)
        vertices.insert(vertices.end(), batch.vertices.begin(), batch.vertices.end());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(OverlayVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    GLint first = 0;
    for (const OverlayBatch& batch : batches) {
        SetClip(batch.clip, drawableSize);
        const GlProgram* wanted = batch.texture ? program.get() : plainProgram.get();
        if (wanted != used) {
            wanted->Use();
            used = wanted;
        }
        if (batch.texture) glBindTexture(GL_TEXTURE_2D, cache.TextureFor(batch.texture));
        const auto count = static_cast<GLsizei>(batch.vertices.size());
        glDrawArrays(GL_TRIANGLES, first, count);
        first += count;
    }
    // A clip left on by the last batch would also cut later clears and draws.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    return static_cast<int>(batches.size());
}

}  // namespace engine
