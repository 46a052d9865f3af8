#include "engine/platform/Renderer.h"

#include <epoxy/gl.h>
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/platform/GlProgram.h"
#include "engine/platform/GpuCache.h"
#include "engine/platform/OverlayRenderer.h"
#include "engine/platform/Shaders.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

constexpr int kShadowMapSize = 2048;
constexpr float kOutlineReferenceHeight = 720;
constexpr int kMaxOutlineRadius = 16;

bool HasResetQuery() {
    return epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness") ||
           epoxy_has_gl_extension("GL_ARB_robustness");
}

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (lost) {
        // The names belong to a context that no longer exists.
        cache->Abandon();
        return;
    }
    overlay.reset();
    litProgram.reset();
    depthProgram.reset();
    maskProgram.reset();
    dilateProgram.reset();
    if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (outlineFramebuffers[0]) glDeleteFramebuffers(2, outlineFramebuffers);
    if (outlineTextures[0]) glDeleteTextures(2, outlineTextures);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
}

std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; the context offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    std::unique_ptr<Renderer> renderer(new Renderer());
    if (!renderer->Init(error)) return nullptr;
    return renderer;
}

bool Renderer::Init(std::string& error) {
    cache = std::make_unique<GpuCache>();
    litProgram =
        std::make_unique<GlProgram>("Standard", shaders::kLitVertex, shaders::kLitFragment, error);
    if (!litProgram->valid()) return false;
    depthProgram = std::make_unique<GlProgram>("shadow", shaders::kDepthVertex,
                                               shaders::kDepthFragment, error);
    if (!depthProgram->valid()) return false;
    maskProgram = std::make_unique<GlProgram>("outline mask", shaders::kDepthVertex,
                                              shaders::kMaskFragment, error);
    if (!maskProgram->valid()) return false;
    dilateProgram = std::make_unique<GlProgram>("outline", shaders::kFullscreenVertex,
                                                shaders::kDilateFragment, error);
    if (!dilateProgram->valid()) return false;
    overlay = OverlayRenderer::Create(*cache, error);
    if (!overlay) return false;

    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    glGenVertexArrays(1, &emptyVao);
    return true;
}

void Renderer::BeginFrame(glm::ivec2 drawableSize) {
    size = glm::max(drawableSize, glm::ivec2(1));
    stats = {};
    if (lost) return;
    cache->Collect();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::DrawShadowMap(const SceneDraw& scene, glm::mat4& lightViewProjection) {
    const glm::vec3 direction = glm::normalize(scene.sun->direction);
    const glm::mat4 cameraToWorld = glm::inverse(scene.camera.view);
    const glm::vec3 forward = -glm::vec3(cameraToWorld[2]);
    const float radius = scene.shadowDistance * 0.5f;
    glm::vec3 center = scene.camera.position + forward * radius;
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);

    // Snap the centre to whole shadow texels so the shadows do not crawl as the camera moves.
    glm::mat4 lightView = glm::lookAt(glm::vec3(0), direction, up);
    const float texel = 2 * radius / kShadowMapSize;
    glm::vec3 lightCenter = glm::vec3(lightView * glm::vec4(center, 1));
    lightCenter.x = std::floor(lightCenter.x / texel) * texel;
    lightCenter.y = std::floor(lightCenter.y / texel) * texel;
    center = glm::vec3(glm::inverse(lightView) * glm::vec4(lightCenter, 1));

    const float depth = scene.shadowDistance * 4;
    lightView = glm::lookAt(center - direction * depth * 0.5f, center, up);
    const glm::mat4 lightProjection = glm::ortho(-radius, radius, -radius, radius, 0.0f, depth);
    lightViewProjection = lightProjection * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    depthProgram->Use();
    depthProgram->Set("uViewProjection", lightViewProjection);
    for (const MeshDraw& draw : scene.meshes) {
        if (!draw.castShadows || draw.color.a < 1) continue;
        const GpuCache::GpuMesh* gpu = cache->MeshFor(draw.mesh);
        if (!gpu) continue;
        depthProgram->Set("uModel", draw.model);
        glBindVertexArray(gpu->vao);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::DrawMeshes(const SceneDraw& scene, const glm::mat4& lightViewProjection,
                          bool shadowed) {
    const CameraDraw& camera = scene.camera;
    litProgram->Use();
    litProgram->Set("uViewProjection", camera.projection * camera.view);
    litProgram->Set("uLightViewProjection", lightViewProjection);
    litProgram->Set("uCameraPosition", camera.position);
    litProgram->Set("uAmbient", scene.ambient);
    litProgram->Set("uHasSun", scene.sun ? 1 : 0);
    if (scene.sun) {
        litProgram->Set("uSunDirection", glm::normalize(scene.sun->direction));
        litProgram->Set("uSunColor", scene.sun->color * scene.sun->intensity);
        litProgram->Set("uShadowStrength", scene.sun->shadowStrength);
    }
    litProgram->Set("uShadowed", shadowed ? 1 : 0);
    litProgram->Set("uTexture", 0);
    litProgram->Set("uShadowMap", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glActiveTexture(GL_TEXTURE0);

    // The point lights nearest the camera.
    std::vector<const PointLightDraw*> points;
    for (const PointLightDraw& light : scene.pointLights)
        if (light.range > 0 && light.intensity > 0) points.push_back(&light);
    std::sort(points.begin(), points.end(), [&](const PointLightDraw* a, const PointLightDraw* b) {
        return glm::distance(a->position, camera.position) <
               glm::distance(b->position, camera.position);
    });
    if (points.size() > kMaxPointLights) points.resize(kMaxPointLights);
    glm::vec3 positions[kMaxPointLights], colors[kMaxPointLights];
    float ranges[kMaxPointLights];
    for (size_t i = 0; i < points.size(); ++i) {
        positions[i] = points[i]->position;
        colors[i] = points[i]->color * points[i]->intensity;
        ranges[i] = points[i]->range;
    }
    litProgram->Set("uPointCount", static_cast<int>(points.size()));
    if (!points.empty()) {
        const int count = static_cast<int>(points.size());
        litProgram->Set("uPointPosition", positions, count);
        litProgram->Set("uPointColor", colors, count);
        litProgram->Set("uPointRange", ranges, count);
    }

    const FogDraw& fog = scene.fog;
    litProgram->Set("uFogMode", static_cast<int>(fog.mode));
    litProgram->Set("uFogColor", fog.color);
    litProgram->Set("uFogDensity", fog.density);
    litProgram->Set("uFogStart", fog.start);
    litProgram->Set("uFogEnd", fog.end);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // clockwise seen from outside in the left-handed world, mirrored

    // Opaque first, then the see-through ones far to near.
    std::vector<const MeshDraw*> opaque, blended;
    for (const MeshDraw& draw : scene.meshes)
        (draw.color.a < 1 ? blended : opaque).push_back(&draw);
    std::sort(blended.begin(), blended.end(), [&](const MeshDraw* a, const MeshDraw* b) {
        return glm::distance(glm::vec3(a->model[3]), camera.position) >
               glm::distance(glm::vec3(b->model[3]), camera.position);
    });

    auto drawOne = [&](const MeshDraw& draw) {
        const GpuCache::GpuMesh* gpu = cache->MeshFor(draw.mesh);
        if (!gpu) return;
        litProgram->Set("uModel", draw.model);
        litProgram->Set("uNormalMatrix", glm::inverseTranspose(glm::mat3(draw.model)));
        litProgram->Set("uColor", draw.color);
        litProgram->Set("uLit", draw.shader == ShaderKind::Standard ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, cache->TextureFor(draw.texture));
        // A mirrored scale turns the faces inside out.
        glFrontFace(glm::determinant(glm::mat3(draw.model)) < 0 ? GL_CCW : GL_CW);
        glBindVertexArray(gpu->vao);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += gpu->indexCount / 3;
    };
    glDisable(GL_BLEND);
    for (const MeshDraw* draw : opaque) drawOne(*draw);
    if (!blended.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const MeshDraw* draw : blended) drawOne(*draw);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glFrontFace(GL_CW);
    glBindVertexArray(0);
}

void Renderer::EnsureOutlineTargets() {
    if (outlineTextures[0] && outlineSize == size) return;
    if (outlineFramebuffers[0]) glDeleteFramebuffers(2, outlineFramebuffers);
    if (outlineTextures[0]) glDeleteTextures(2, outlineTextures);
    glGenTextures(2, outlineTextures);
    glGenFramebuffers(2, outlineFramebuffers);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, outlineTextures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, outlineFramebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               outlineTextures[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    outlineSize = size;
}

void Renderer::DrawOutlines(const SceneDraw& scene, const glm::ivec4& viewport) {
    float width = 0;
    for (const MeshDraw& draw : scene.meshes)
        if (draw.outline) width = std::max(width, draw.outlineWidth);
    if (width <= 0) return;
    const int radius = std::clamp(
        static_cast<int>(std::lround(width * static_cast<float>(size.y) / kOutlineReferenceHeight)),
        1, kMaxOutlineRadius);
    EnsureOutlineTargets();

    // The highlighted shapes, in their outline colours, seen through everything.
    glBindFramebuffer(GL_FRAMEBUFFER, outlineFramebuffers[0]);
    // The camera's part of the screen, so the mask lines up with what it drew.
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    maskProgram->Use();
    maskProgram->Set("uViewProjection", scene.camera.projection * scene.camera.view);
    for (const MeshDraw& draw : scene.meshes) {
        if (!draw.outline) continue;
        const GpuCache::GpuMesh* gpu = cache->MeshFor(draw.mesh);
        if (!gpu) continue;
        maskProgram->Set("uModel", draw.model);
        maskProgram->Set("uColor", draw.outlineColor);
        glBindVertexArray(gpu->vao);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }

    glViewport(0, 0, size.x, size.y);
    // Grow it sideways, then up and down, keeping only the ring outside the shapes.
    glBindVertexArray(emptyVao);
    dilateProgram->Use();
    dilateProgram->Set("uSource", 0);
    dilateProgram->Set("uMask", 1);
    dilateProgram->Set("uRadius", radius);
    dilateProgram->Set("uAlpha", 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, outlineFramebuffers[1]);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, outlineTextures[0]);
    dilateProgram->Set("uStep", glm::vec2(1.0f / static_cast<float>(size.x), 0));
    dilateProgram->Set("uComposite", 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, outlineTextures[1]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, outlineTextures[0]);
    glActiveTexture(GL_TEXTURE0);
    dilateProgram->Set("uStep", glm::vec2(0, 1.0f / static_cast<float>(size.y)));
    dilateProgram->Set("uComposite", 1);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls += 2;
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::DrawScene(const SceneDraw& scene) {
    if (lost) return;
    const glm::vec4& vp = scene.camera.viewport;
    const int x = static_cast<int>(vp.x * static_cast<float>(size.x));
    const int y = static_cast<int>(vp.y * static_cast<float>(size.y));
    const int w = std::max(1, static_cast<int>(vp.z * static_cast<float>(size.x)));
    const int h = std::max(1, static_cast<int>(vp.w * static_cast<float>(size.y)));

    glm::mat4 lightViewProjection(1.0f);
    const bool shadowed =
        scene.shadows && scene.sun && scene.sun->shadows && scene.sun->shadowStrength > 0;
    if (shadowed) DrawShadowMap(scene, lightViewProjection);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    const glm::vec4& bg = scene.camera.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | (scene.camera.clearColor ? GL_COLOR_BUFFER_BIT : 0));
    glDisable(GL_SCISSOR_TEST);
    DrawMeshes(scene, lightViewProjection, shadowed);
    DrawOutlines(scene, {x, y, w, h});
    glViewport(0, 0, size.x, size.y);
}

void Renderer::DrawOverlay(const OverlayDraw& draw) {
    if (lost) return;
    stats.drawCalls += overlay->Draw(draw, size);
}

Bitmap Renderer::ReadPixels() const {
    Bitmap image = Bitmap::Filled(size.x, size.y, 0, 0, 0, 255);
    if (lost) return image;
    std::vector<uint8_t> rows(image.rgba.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(size.x) * 4;
    for (int row = 0; row < size.y; ++row)
        std::copy_n(rows.data() + static_cast<size_t>(size.y - 1 - row) * stride, stride,
                    image.rgba.data() + static_cast<size_t>(row) * stride);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

void Renderer::Finish() const {
    if (!lost) glFinish();
}

bool Renderer::ContextLost() {
    if (lost) return true;
    if (HasResetQuery() && glGetGraphicsResetStatus() != GL_NO_ERROR) MarkContextLost();
    return lost;
}

void Renderer::MarkContextLost() {
    if (lost) return;
    lost = true;
    Log::Warning("the GL context was lost; drawing stops until a new one is made");
}

}  // namespace engine
