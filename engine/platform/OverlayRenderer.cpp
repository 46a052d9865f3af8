#include "engine/platform/OverlayRenderer.h"

#include <epoxy/gl.h>
#include <cmath>

#include "engine/platform/Font.h"
#include "engine/platform/GlProgram.h"
#include "engine/platform/GlVertexLayout.h"
#include "engine/platform/GpuCache.h"
#include "engine/platform/Shaders.h"

namespace engine {

namespace {

bool SameClip(const std::optional<ScreenRect>& a, const std::optional<ScreenRect>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

}  // namespace

OverlayRenderer::OverlayRenderer(GpuCache& cache) : cache(cache) {}

std::unique_ptr<OverlayRenderer> OverlayRenderer::Create(GpuCache& cache, std::string& error) {
    std::unique_ptr<OverlayRenderer> renderer(new OverlayRenderer(cache));
    renderer->program = std::make_unique<GlProgram>("overlay", shaders::kOverlayVertex,
                                                    shaders::kOverlayFragment, error);
    if (!renderer->program->valid()) return nullptr;
    glGenVertexArrays(1, &renderer->vao);
    glGenBuffers(1, &renderer->vbo);
    glBindVertexArray(renderer->vao);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->vbo);
    SetInterleavedFloatAttributes({2, 2, 4});  // Vertex
    glBindVertexArray(0);
    return renderer;
}

OverlayRenderer::~OverlayRenderer() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
}

void OverlayRenderer::AddQuad(const ScreenRect& r, const glm::vec4& uv, const glm::vec4& c) {
    const Vertex a{r.x, r.y, uv.x, uv.y, c.r, c.g, c.b, c.a};
    const Vertex b{r.x + r.width, r.y, uv.z, uv.y, c.r, c.g, c.b, c.a};
    const Vertex d{r.x + r.width, r.y + r.height, uv.z, uv.w, c.r, c.g, c.b, c.a};
    const Vertex e{r.x, r.y + r.height, uv.x, uv.w, c.r, c.g, c.b, c.a};
    vertices.insert(vertices.end(), {a, b, d, a, d, e});
}

void OverlayRenderer::Switch(unsigned texture, const std::optional<ScreenRect>& clip) {
    if (texture == currentTexture && SameClip(clip, currentClip)) return;
    Flush();
    currentTexture = texture;
    currentClip = clip;
}

void OverlayRenderer::Flush() {
    if (vertices.empty()) return;
    if (currentClip) {
        glEnable(GL_SCISSOR_TEST);
        const int x = static_cast<int>(std::floor(currentClip->x));
        const int top = static_cast<int>(std::floor(currentClip->y));
        const int w = std::max(0, static_cast<int>(std::ceil(currentClip->width)));
        const int h = std::max(0, static_cast<int>(std::ceil(currentClip->height)));
        glScissor(x, screen.y - (top + h), w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, currentTexture);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++drawCalls;
    vertices.clear();
}

int OverlayRenderer::Draw(const OverlayDraw& overlay, glm::ivec2 drawableSize) {
    drawCalls = 0;
    if (overlay.order.empty()) return 0;
    screen = drawableSize;
    glViewport(0, 0, drawableSize.x, drawableSize.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program->Use();
    program->Set("uScreen", glm::vec2(drawableSize));
    program->Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    currentTexture = cache.WhiteTexture();
    currentClip.reset();

    for (const OverlayDraw::Item& item : overlay.order) {
        if (item.kind == OverlayDraw::Item::Kind::Quad) {
            const QuadDraw& quad = overlay.quads[item.index];
            if (quad.color.a <= 0) continue;
            Switch(cache.TextureFor(quad.texture), quad.clip);
            AddQuad(quad.rect, quad.texture ? quad.uv : glm::vec4(0, 0, 1, 1), quad.color);
            continue;
        }
        const TextDraw& text = overlay.texts[item.index];
        if (text.color.a <= 0 || text.text.empty()) continue;
        const std::shared_ptr<const Font> font = text.font ? text.font : Font::Default();
        Switch(cache.TextureFor(font->Atlas()), text.clip);
        for (const Font::GlyphQuad& glyph :
             font->Layout(text.text, text.fontSize, text.rect, text.alignment, text.wrap))
            AddQuad(glyph.rect, glyph.uv, text.color);
    }
    Flush();
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    return drawCalls;
}

}  // namespace engine
