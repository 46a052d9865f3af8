#include "engine/platform/Renderer.h"

#include <epoxy/gl.h>
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/platform/Bitmap.h"
#include "engine/platform/GlProgram.h"
#include "engine/platform/GpuCache.h"
#include "engine/platform/LineRenderer.h"
#include "engine/platform/LitPrograms.h"
#include "engine/platform/OverlayRenderer.h"
#include "engine/platform/SceneTarget.h"
#include "engine/platform/Shaders.h"
#include "engine/platform/ShadowMap.h"

namespace engine {

namespace {

constexpr float kOutlineReferenceHeight = 720;
// Depth is always cleared with the stencil (if the context has one): clearing depth alone
// makes a software rasteriser keep the stencil bits of every pixel.
constexpr GLbitfield kDepthClear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
constexpr int kMaxOutlineRadius = 16;

// Draws the draw's run of the bound mesh's indices (all of them for a count below 0); returns
// how many it drew.
int DrawIndices(const MeshDraw& draw, const GpuCache::GpuMesh& gpu) {
    const auto first = static_cast<int>(
        std::min<uint32_t>(draw.firstIndex, static_cast<uint32_t>(gpu.indexCount)));
    const int count = draw.indexCount < 0 ? gpu.indexCount - first
                                          : std::min(draw.indexCount, gpu.indexCount - first);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
    return count;
}

// Passes that draw only the shape (the shadow maps, the outline's mask) draw a mesh once,
// whole, for the run that starts it; its other runs add nothing there.
bool ShapeDrawnElsewhere(const MeshDraw& draw) {
    return draw.indexCount >= 0 && draw.firstIndex != 0;
}

void DrawShape(const GpuCache::GpuMesh& gpu) {
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

bool HasPicture(const std::shared_ptr<const Bitmap>& image) {
    return image && !image->empty();
}

// kFinalLook's FINAL_LOOK for the frame's look.
int FinalLookKind(const FinalPassDraw& pass) {
    return !pass.on ? 0 : pass.full ? 1 : 2;
}

// kFinalLook's uLift and uDeepen: a blend toward sqrt is gamma 2 at full strength, toward the
// square gamma 0.5.
glm::vec2 GammaBlend(float gamma) {
    gamma = std::clamp(gamma, 0.5f, 2.0f);
    return {gamma > 1 ? (1 - 1 / gamma) * 2 : 0.0f, gamma < 1 ? (1 / gamma - 1) : 0.0f};
}

// kFinalLook's Gamma.
glm::vec3 WithGamma(glm::vec3 color, float gamma) {
    const glm::vec2 blend = GammaBlend(gamma);
    color = glm::max(color, glm::vec3(0));
    return color + blend.x * (glm::sqrt(color) - color) + blend.y * (color * color - color);
}

// kFinalLook's LOOK_GAMMA for a gamma: only the term it needs.
int GammaKind(float gamma) {
    return gamma > 1 ? 1 : gamma < 1 ? 2 : 0;
}

bool HasResetQuery() {
    return epoxy_gl_version() >= (epoxy_is_desktop_gl() ? 45 : 32) ||
           epoxy_has_gl_extension("GL_KHR_robustness") ||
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
    lines.reset();
    sceneTarget.reset();
    backgroundProgram.reset();
    for (auto& programs : finalPrograms)
        for (auto& program : programs) program.reset();
    litPrograms.reset();
    depthProgram.reset();
    maskProgram.reset();
    dilateProgram.reset();
    sunShadowMap.reset();
    spotShadowMap.reset();
    if (outlineFramebuffers[0]) glDeleteFramebuffers(2, outlineFramebuffers);
    if (outlineTextures[0]) glDeleteTextures(2, outlineTextures);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
}

std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
    if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30)) {
        error = std::string(epoxy_is_desktop_gl() ? "OpenGL 3.3" : "OpenGL ES 3.0") +
                " is needed; the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    std::unique_ptr<Renderer> renderer(new Renderer());
    if (!renderer->Init(error)) return nullptr;
    return renderer;
}

bool Renderer::Init(std::string& error) {
    cache = std::make_unique<GpuCache>();
    litPrograms = std::make_unique<LitPrograms>();
    // The fullest variant, so a context that cannot draw says so at once.
    LitVariant fullest;
    fullest.sun = true;
    fullest.shadowTaps = 9;
    fullest.fog = FogMode::ExponentialSquared;
    fullest.textured = true;
    fullest.points = kMaxPointLights / 2;
    fullest.spots = kMaxPointLights / 2;
    fullest.normalMap = true;
    fullest.specular = true;
    fullest.emissive = 2;
    fullest.spotShadow = true;
    fullest.occlusion = 2;
    fullest.specularMap = true;
    fullest.secondUv = 31;
    if (!litPrograms->Check(fullest, error)) return false;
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
    lines = LineRenderer::Create(error);
    if (!lines) return false;
    for (int final = 0; final < 3; ++final) {
        const std::string look =
            "#define FINAL_LOOK " + std::to_string(final) + "\n#define LOOK_GAMMA 3\n";
        for (int scaled = 0; scaled < 2; ++scaled) {
            auto& program = finalPrograms[final][scaled];
            program = std::make_unique<GlProgram>(
                final ? "final pass" : "view copy", shaders::kFullscreenVertex,
                look + "#define SCALED " + std::to_string(scaled) + "\n" + shaders::kFinalLook +
                    shaders::kFinalFragment,
                error);
            if (!program->valid()) return false;
        }
    }
    backgroundProgram = std::make_unique<GlProgram>(
        "background", std::string("#define FAR 1\n") + shaders::kFullscreenVertex,
        std::string("#define FINAL_LOOK 1\n#define LOOK_GAMMA 3\n") + shaders::kFinalLook +
            shaders::kBackgroundFragment,
        error);
    if (!backgroundProgram->valid()) return false;
    sceneTarget = std::make_unique<SceneTarget>();
    sunShadowMap = std::make_unique<ShadowMap>();
    spotShadowMap = std::make_unique<ShadowMap>();

    glGenVertexArrays(1, &emptyVao);
    return true;
}

void Renderer::BeginFrame(glm::ivec2 drawableSize, const FrameDraw& frame) {
    size = glm::max(drawableSize, glm::ivec2(1));
    stats = {};
    finalPass = frame.finalPass;
    hiddenTop = std::max(frame.hiddenTop, 0);
    hiddenBottom = std::max(frame.hiddenBottom, 0);
    const float scale = std::clamp(frame.renderScale, 0.25f, 1.0f);
    sceneSize = glm::max(glm::ivec2(glm::round(glm::vec2(size) * scale)), glm::ivec2(1));
    if (lost) return;
    cache->Collect();
    // Straight into the window unless the views are scaled up to it; the scene's shaders then
    // give the final look themselves (a pass over every pixel costs a software rasteriser more).
    offscreen = sceneSize != size;
    if (offscreen && !sceneTarget->Ensure(sceneSize)) {
        Log::Warning("the off-screen view of " + std::to_string(sceneSize.x) + " x " +
                     std::to_string(sceneSize.y) + " cannot be made; drawing at full size");
        offscreen = false;
    }
    if (!offscreen) sceneSize = size;
    // The light look is the scene shaders' own even when scaled: the carry up is then a bare copy.
    finalInScene = finalPass.on && (!offscreen || !finalPass.full);
    // The window itself is covered whole by the carried view. Every view clears its own depth,
    // and a view over the whole target clears (or covers) the colour, so the black waits.
    blackPending = true;
    BindSceneTarget();
}

void Renderer::ClearPendingBlack() {
    if (!blackPending) return;
    blackPending = false;
    BindSceneTarget();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::BindSceneTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? sceneTarget->framebuffer() : 0);
    glViewport(0, 0, sceneSize.x, sceneSize.y);
}

void Renderer::ResolveScene() {
    ClearPendingBlack();
    if (!offscreen) return;
    offscreen = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const int look = finalInScene ? 0 : FinalLookKind(finalPass);
    GlProgram& program = *finalPrograms[look][sceneSize != size ? 1 : 0];
    program.Use();
    program.Set("uScene", 0);
    if (look) SetFinalLookUniforms(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget->colorTexture());
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.drawCalls;
}

void Renderer::SetFinalLookUniforms(GlProgram& program) const {
    program.Set("uVignette", std::clamp(finalPass.vignette, 0.0f, 1.0f));
    program.Set("uGrain", finalPass.grain);
    const glm::vec2 blend = GammaBlend(finalPass.gamma);
    program.Set("uLift", blend.x);
    program.Set("uDeepen", blend.y);
    // The grain moves 24 times a second.
    const float step = std::floor(finalPass.time * 24);
    program.Set("uGrainOffset",
                glm::vec2(std::fmod(step * 17, 256.0f), std::fmod(step * 59, 256.0f)));
    // In the pixels of the target drawn into: the window, or the scaled view's.
    const glm::vec2 target(offscreen ? sceneSize : size);
    program.Set("uInverseWindow", 1.0f / target);
    // The vignette's 1 - 2 v |uv - 0.5|^2 as 1 - |d|^2, d from the window position.
    const float reach = std::sqrt(2 * std::clamp(finalPass.vignette, 0.0f, 1.0f));
    program.Set("uVignetteFrame", glm::vec3(reach / target, reach * 0.5f));
}

void Renderer::DrawBackground(const glm::vec4& color) {
    // Only where no solid was drawn: the far plane passes the cleared depth alone.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    GlProgram& program = *backgroundProgram;
    program.Use();
    SetFinalLookUniforms(program);
    program.Set("uColor", glm::vec3(color));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

std::vector<Renderer::Caster> Renderer::CastersIn(const SceneDraw& scene,
                                                  const glm::mat4& viewProjection) {
    const Frustum volume(viewProjection);
    std::vector<Caster> casters;
    for (const MeshDraw& draw : scene.meshes) {
        if (!draw.castShadows || draw.color.a < 1 || ShapeDrawnElsewhere(draw)) continue;
        const GpuCache::GpuMesh* gpu = cache->MeshFor(draw.mesh);
        if (gpu && volume.Intersects(WorldBounds(gpu->bounds, draw.model)))
            casters.push_back({&draw, gpu});
    }
    return casters;
}

void Renderer::DrawShadowMap(ShadowMap& map, const SceneDraw& scene,
                             const glm::mat4& viewProjection) {
    const std::vector<Caster> casters = CastersIn(scene, viewProjection);
    std::vector<CasterKey> keys;
    keys.reserve(casters.size());
    for (const Caster& caster : casters)
        keys.push_back({caster.draw->mesh.get(), caster.gpu->vao, caster.draw->model});
    // Nothing moved in the light's view: last frame's map still holds.
    if (map.Holds(viewProjection, keys)) return;
    map.BeginDrawing();
    DrawCasters(casters, viewProjection);
}

void Renderer::DrawCasters(const std::vector<Caster>& casters, const glm::mat4& viewProjection) {
    glEnable(GL_DEPTH_TEST);
    // Solids cast by the faces turned away from the light: half the fill, and a lit face never
    // shadows itself. Open meshes (a plane, a quad) cast from both sides. The light's view has
    // no mirror, unlike the camera's, so outside faces wind counter-clockwise on the map.
    glCullFace(GL_FRONT);
    depthProgram->Use();
    depthProgram->Set("uViewProjection", viewProjection);
    for (const auto& [draw, gpu] : casters) {
        if (gpu->closed) {
            glEnable(GL_CULL_FACE);
            glFrontFace(glm::determinant(glm::mat3(draw->model)) < 0 ? GL_CW : GL_CCW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        depthProgram->Set("uModel", draw->model);
        glBindVertexArray(gpu->vao);
        DrawShape(*gpu);
        ++stats.drawCalls;
    }
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::DrawSunShadowMap(const SceneDraw& scene, Shadows& shadows) {
    const int mapSize = std::clamp(scene.quality.shadowMapSize, 64, 4096);
    sunShadowMap->Ensure(mapSize, "sun's shadow map");
    const glm::vec3 direction = glm::normalize(scene.sun->direction);
    const glm::mat4 cameraToWorld = glm::inverse(scene.camera.view);
    const glm::vec3 forward = -glm::vec3(cameraToWorld[2]);
    const float radius = scene.shadowDistance * 0.5f;
    glm::vec3 center = scene.camera.position + forward * radius;
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);

    // Snap the centre to whole shadow texels so the shadows do not crawl as the camera moves.
    glm::mat4 lightView = glm::lookAt(glm::vec3(0), direction, up);
    const float texel = 2 * radius / static_cast<float>(mapSize);
    glm::vec3 lightCenter = glm::vec3(lightView * glm::vec4(center, 1));
    lightCenter.x = std::floor(lightCenter.x / texel) * texel;
    lightCenter.y = std::floor(lightCenter.y / texel) * texel;
    center = glm::vec3(glm::inverse(lightView) * glm::vec4(lightCenter, 1));

    const float depth = scene.shadowDistance * 4;
    lightView = glm::lookAt(center - direction * depth * 0.5f, center, up);
    const glm::mat4 lightProjection = glm::ortho(-radius, radius, -radius, radius, 0.0f, depth);
    shadows.sunViewProjection = lightProjection * lightView;
    shadows.sun = true;
    DrawShadowMap(*sunShadowMap, scene, shadows.sunViewProjection);
}

void Renderer::DrawSpotShadowMap(const SceneDraw& scene, Shadows& shadows) {
    // The nearest shadow-casting spot whose light reaches into the view.
    const Frustum view(scene.camera.projection * scene.camera.view);
    float nearest = 0;
    for (const PointLightDraw& light : scene.pointLights) {
        if (!light.shadows || light.spotAngle <= 0 || light.shadowStrength <= 0) continue;
        if (!view.Intersects({light.position, light.range})) continue;
        const float distance = glm::distance(light.position, scene.camera.position);
        if (!shadows.spot || distance < nearest) {
            shadows.spot = &light;
            nearest = distance;
        }
    }
    if (!shadows.spot) return;
    const PointLightDraw& spot = *shadows.spot;
    spotShadowMap->Ensure(std::clamp(scene.quality.spotShadowMapSize, 64, 4096),
                          "spot light's shadow map");
    const glm::vec3 axis =
        glm::length(spot.direction) > 0 ? glm::normalize(spot.direction) : glm::vec3(0, 0, 1);
    const glm::vec3 up = std::abs(axis.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float cone = glm::radians(std::min(spot.spotAngle + 4, 170.0f));
    const float nearPlane = std::max(0.05f, spot.range * 0.005f);
    shadows.spotViewProjection = glm::perspective(cone, 1.0f, nearPlane, spot.range) *
                                 glm::lookAt(spot.position, spot.position + axis, up);
    // Pushed back by its slope: the map's depth is not linear, a fixed bias would not hold.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    DrawShadowMap(*spotShadowMap, scene, shadows.spotViewProjection);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::SetViewUniforms(GlProgram& program, const SceneDraw& scene, const Shadows& shadows) {
    const CameraDraw& camera = scene.camera;
    program.Use();
    program.Set("uViewProjection", camera.projection * camera.view);
    program.Set("uCameraPosition", camera.position);
    program.Set("uAmbient", scene.ambient);
    program.Set("uTexture", 0);
    program.Set("uNormalMap", 2);
    program.Set("uEmissionMap", 3);
    program.Set("uOcclusionMap", 5);
    program.Set("uSpecularMap", 6);
    if (scene.sun) {
        program.Set("uSunDirection", glm::normalize(scene.sun->direction));
        program.Set("uSunColor", scene.sun->color * scene.sun->intensity);
        program.Set("uShadowStrength", scene.sun->shadowStrength);
    }
    program.Set("uLightViewProjection", shadows.sunViewProjection);
    program.Set("uShadowMap", 1);
    program.Set("uShadowTexel",
                glm::vec2(1.0f / static_cast<float>(std::max(sunShadowMap->size(), 1))));
    if (shadows.spot) {
        program.Set("uSpotLightViewProjection", shadows.spotViewProjection);
        program.Set("uSpotShadowMap", 4);
        program.Set("uSpotShadowStrength", shadows.spot->shadowStrength);
    }
    const FogDraw& fog = scene.fog;
    program.Set("uFogColor", fog.color);
    program.Set("uFogDensity", fog.density);
    program.Set("uFogStart", fog.start);
    program.Set("uFogEnd", fog.end);
}

void Renderer::SetLightUniforms(GlProgram& program,
                                const std::vector<const PointLightDraw*>& lights,
                                const PointLightDraw* shadowedSpot, bool perVertex) {
    glm::vec3 positions[2][kMaxPointLights], colors[2][kMaxPointLights],
        directions[kMaxPointLights];
    float inverseRanges[2][kMaxPointLights], softness[kMaxPointLights];
    glm::vec2 cones[kMaxPointLights];
    glm::mat3 frames[kMaxPointLights];
    int counts[2] = {0, 0};
    // The shadowed spot comes first: the shader reads its shadow for spot 0.
    std::vector<const PointLightDraw*> ordered(lights);
    std::stable_partition(ordered.begin(), ordered.end(),
                          [&](const PointLightDraw* light) { return light == shadowedSpot; });
    for (const PointLightDraw* light : ordered) {
        const int kind = light->spotAngle > 0 ? 1 : 0;
        const int i = counts[kind]++;
        positions[kind][i] = light->position;
        colors[kind][i] = light->color * light->intensity;
        inverseRanges[kind][i] = 1 / light->range;
        if (kind == 0) continue;
        directions[i] = glm::length(light->direction) > 0 ? glm::normalize(light->direction)
                                                          : glm::vec3(0, 0, 1);
        // A soft edge over the outer fifth of the cone.
        const float half = glm::radians(std::min(light->spotAngle, 179.0f) * 0.5f);
        cones[i] = {std::cos(half), std::cos(half * 0.8f) + 1e-4f};
        const float outer = std::tan(half), inner = std::tan(half * 0.8f) / outer;
        softness[i] = 1 / (1 - inner * inner);
        const glm::vec3 across = glm::normalize(
            glm::cross(directions[i], std::abs(directions[i].y) > 0.99f ? glm::vec3(1, 0, 0)
                                                                        : glm::vec3(0, 1, 0)));
        frames[i] = glm::transpose(
            glm::mat3(across / outer, glm::cross(directions[i], across) / outer, directions[i]));
    }
    if (counts[0] > 0) {
        program.Set("uPointPosition", positions[0], counts[0]);
        program.Set("uPointColor", colors[0], counts[0]);
        program.Set("uPointInverseRange", inverseRanges[0], counts[0]);
    }
    if (counts[1] > 0) {
        program.Set("uSpotPosition", positions[1], counts[1]);
        program.Set("uSpotColor", colors[1], counts[1]);
        program.Set("uSpotInverseRange", inverseRanges[1], counts[1]);
        if (perVertex) {
            program.Set("uSpotFrame", frames, counts[1]);
            program.Set("uSpotSoftness", softness, counts[1]);
        } else {
            program.Set("uSpotDirection", directions, counts[1]);
            program.Set("uSpotCone", cones, counts[1]);
        }
    }
}

void Renderer::DrawMeshes(const SceneDraw& scene, const Shadows& shadows) {
    const CameraDraw& camera = scene.camera;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows.sun ? sunShadowMap->texture() : 0);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, shadows.spot ? spotShadowMap->texture() : 0);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // clockwise seen from outside in the left-handed world, mirrored

    // What the camera sees; opaque near to far (hidden pixels then skip their shading), then the
    // see-through ones far to near.
    struct Planned {
        const MeshDraw* draw;
        const GpuCache::GpuMesh* gpu;
        Sphere bounds;
        float distance;
    };
    const Frustum frustum(camera.projection * camera.view);
    std::vector<Planned> opaque, blended;
    for (const MeshDraw& draw : scene.meshes) {
        const GpuCache::GpuMesh* gpu = cache->MeshFor(draw.mesh);
        if (!gpu) continue;
        const Sphere bounds = WorldBounds(gpu->bounds, draw.model);
        if (!frustum.Intersects(bounds)) continue;
        // From the nearest point of the bounds, so big walls and floors go first.
        const float distance = glm::distance(bounds.center, camera.position) - bounds.radius;
        (draw.color.a < 1 ? blended : opaque).push_back({&draw, gpu, bounds, distance});
    }
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Planned& a, const Planned& b) { return a.distance < b.distance; });
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Planned& a, const Planned& b) { return a.distance > b.distance; });
    // What solid boxes (walls, floors, doors) hide is not sent at all; the nearest go in first,
    // so parts of boxes that close a pixel together are near ones.
    occlusion.Begin(camera.view, camera.projection);
    for (const Planned& planned : opaque)
        for (const Box& solid :
             planned.gpu->SolidBoxes(planned.draw->firstIndex, planned.draw->indexCount))
            if (!occlusion.Hides(solid, planned.draw->model))
                occlusion.AddBox(solid, planned.draw->model);
    auto hidden = [&](const Planned& planned) {
        return occlusion.Hides(planned.gpu->box, planned.draw->model);
    };
    std::erase_if(opaque, hidden);
    std::erase_if(blended, hidden);
    // Drawn by the distance of their middles: a floor or wall across the view goes after what
    // stands on it or before it, so its pixels there fail the depth test before their shading.
    std::stable_sort(opaque.begin(), opaque.end(), [&](const Planned& a, const Planned& b) {
        return glm::distance(a.bounds.center, camera.position) <
               glm::distance(b.bounds.center, camera.position);
    });

    std::vector<GlProgram*> prepared;
    auto drawOne = [&](const Planned& planned) {
        const MeshDraw& draw = *planned.draw;
        LitVariant variant;
        variant.textured = HasPicture(draw.texture);
        variant.lit = draw.shader == ShaderKind::Standard;
        variant.fog = scene.fog.mode;
        const bool detail = variant.lit && scene.quality.surfaceDetail;
        variant.normalMap = detail && HasPicture(draw.normalMap);
        // A metallic-roughness picture may make smooth what its factor leaves rough.
        variant.specular = detail && (draw.specular > 0 || HasPicture(draw.specularMap));
        const bool glows = draw.emission != glm::vec3(0);
        variant.emissive = !glows ? 0 : HasPicture(draw.emissionMap) ? 2 : 1;
        variant.worldUv =
            draw.worldUv && (variant.textured || variant.normalMap || variant.emissive == 2);
        variant.finalLook = finalInScene ? FinalLookKind(finalPass) : 0;
        variant.lookGamma = variant.finalLook ? GammaKind(finalPass.gamma) : 0;
        // A model's occlusion picture and metallic-roughness picture only per pixel in detail.
        const bool occluded = variant.lit && HasPicture(draw.occlusionMap);
        variant.occlusion = occluded && detail ? 2 : 0;
        variant.specularMap = variant.specular && HasPicture(draw.specularMap);
        const GpuCache::GpuMesh* gpu = planned.gpu;
        if (scene.quality.vertexLightingCell > 0) {
            variant.perVertex = true;
            variant.normalMap = variant.specular = variant.specularMap = false;
            // A long face needs vertices along it for the light to follow the lamps.
            if (draw.firstIndex == 0 && draw.indexCount < 0)
                gpu = cache->SubdividedFor(draw.mesh, AxisScales(draw.model),
                                           scene.quality.vertexLightingCell);
            if (!gpu) return;
            // Occlusion baked at the vertices costs no pixel anything.
            variant.occlusion = occluded && gpu->occlusion ? 1 : 0;
        }
        // Only the pictures drawn read the second uv set; without one it reads as zeros.
        variant.secondUv = draw.secondUv & ((variant.textured ? MeshDraw::kTextureUv2 : 0) |
                                            (variant.normalMap ? MeshDraw::kNormalUv2 : 0) |
                                            (variant.emissive == 2 ? MeshDraw::kEmissionUv2 : 0) |
                                            (variant.occlusion == 2 ? MeshDraw::kOcclusionUv2 : 0) |
                                            (variant.specularMap ? MeshDraw::kSpecularUv2 : 0));
        if (variant.lit) {
            variant.sun = scene.sun.has_value();
            variant.shadowTaps = shadows.sun ? scene.quality.shadowTaps : 0;
        }
        // The program for the lights that reach a part of the draw, with every uniform and
        // picture it needs; false when the variant cannot be drawn.
        const LitVariant unlit = variant;
        auto setUp = [&](const std::vector<const PointLightDraw*>& lights) {
            LitVariant lighted = unlit;
            for (const PointLightDraw* light : lights) {
                ++(light->spotAngle > 0 ? lighted.spots : lighted.points);
                if (light == shadows.spot) lighted.spotShadow = true;
            }
            GlProgram* program = litPrograms->For(lighted);
            if (!program) return false;
            if (std::find(prepared.begin(), prepared.end(), program) == prepared.end()) {
                SetViewUniforms(*program, scene, shadows);
                if (lighted.finalLook) SetFinalLookUniforms(*program);
                prepared.push_back(program);
            }
            program->Use();
            SetLightUniforms(*program, lights, shadows.spot, lighted.perVertex);
            program->Set("uModel", draw.model);
            program->Set("uNormalMatrix", glm::inverseTranspose(glm::mat3(draw.model)));
            program->Set("uColor", draw.color);
            program->Set("uTiling", draw.tiling);
            if (lighted.specularMap) {
                program->Set("uMetallicRoughness", draw.metallicRoughness);
            } else if (lighted.specular) {
                program->Set("uSpecular", draw.specular);
                program->Set("uShininess", std::clamp(draw.shininess, 1.0f, 256.0f));
            }
            if (lighted.emissive) program->Set("uEmission", draw.emission);
            if (lighted.normalMap) program->Set("uNormalScale", draw.normalScale);
            if (lighted.occlusion == 2) program->Set("uOcclusionStrength", draw.occlusionStrength);
            return true;
        };
        auto lightsFor = [&](const Sphere& bounds, const Box& box) {
            if (!unlit.lit) return std::vector<const PointLightDraw*>{};
            return LightsReaching(scene.pointLights, bounds, scene.quality.lightsPerObject,
                                  camera.position, &box, draw.model);
        };
        auto bind = [&](int unit, const std::shared_ptr<const Bitmap>& image,
                        const TextureSampler& sampler) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, cache->TextureFor(image, sampler));
        };
        if (variant.normalMap) bind(2, draw.normalMap, draw.normalSampler);
        if (variant.emissive == 2) bind(3, draw.emissionMap, draw.emissionSampler);
        if (variant.occlusion == 2) bind(5, draw.occlusionMap, draw.occlusionSampler);
        if (variant.specularMap) bind(6, draw.specularMap, draw.specularSampler);
        // Filtering a picture seen smaller than drawn shows little a mip level does not already
        // give, and costs a software rasteriser much.
        TextureSampler sampler = draw.textureSampler;
        if (scene.quality.nearestMinification && sampler.mip != TextureSampler::Mip::Linear)
            sampler.min = TextureSampler::Filter::Nearest;
        bind(0, draw.texture, sampler);
        // A mirrored scale turns the faces inside out.
        glFrontFace(glm::determinant(glm::mat3(draw.model)) < 0 ? GL_CCW : GL_CW);
        glBindVertexArray(gpu->vao);
        const std::vector<const PointLightDraw*> lights =
            lightsFor(planned.bounds, planned.gpu->box);
        if (!gpu->faces) {
            if (!setUp(lights)) return;
            ++stats.drawCalls;
            stats.triangles += DrawIndices(draw, *gpu) / 3;
            return;
        }
        // A long floor's or wall's blocks each take the lights around them, runs that follow
        // one another under the same lights in one draw.
        std::vector<const PointLightDraw*> drawn;
        bool ready = false;
        uint32_t first = 0, count = 0;
        auto flush = [&] {
            if (count == 0) return;
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * 4));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(count / 3);
            count = 0;
        };
        for (const SeenRun& run : FacesSeen(*gpu->faces, draw.model, camera.position, frustum)) {
            const std::vector<const PointLightDraw*> reaching =
                run.block && unlit.perVertex
                    ? lightsFor(WorldBounds({(run.block->low + run.block->high) * 0.5f,
                                             glm::length(run.block->high - run.block->low) * 0.5f},
                                            draw.model),
                                *run.block)
                    : lights;
            if (!ready || reaching != drawn) {
                flush();
                if (!setUp(reaching)) return;
                drawn = reaching;
                ready = true;
            }
            if (count > 0 && first + count != run.first) flush();
            if (count == 0) first = run.first;
            count += run.count;
        }
        flush();
    };
    glDisable(GL_BLEND);
    for (const Planned& planned : opaque) drawOne(planned);
    if (finalInScene && finalPass.full && camera.clearColor) DrawBackground(camera.background);
    if (!blended.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Planned& planned : blended) drawOne(planned);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glFrontFace(GL_CW);
    glBindVertexArray(0);
}

std::vector<Renderer::SeenRun> Renderer::FacesSeen(const std::vector<GridFace>& faces,
                                                   const glm::mat4& model, const glm::vec3& viewer,
                                                   const Frustum& frustum) const {
    const glm::mat3 normals = glm::inverseTranspose(glm::mat3(model));
    std::vector<SeenRun> runs;
    for (const GridFace& face : faces) {
        const bool seen = face.normal == glm::vec3(0) ||
                          glm::dot(viewer - glm::vec3(model * glm::vec4(face.point, 1)),
                                   normals * face.normal) > 0;
        if (!seen) continue;
        if (face.blocks.empty()) runs.push_back({face.firstIndex, face.indexCount, nullptr});
        // Of a long floor only the blocks in view and not closed off.
        for (const GridBlock& block : face.blocks) {
            const Box& box = block.bounds;
            if (frustum.Intersects(box.low, box.high, model) && !occlusion.Hides(box, model))
                runs.push_back({block.firstIndex, block.indexCount, &block.bounds});
        }
    }
    return runs;
}

void Renderer::EnsureOutlineTargets() {
    if (outlineTextures[0] && outlineSize == sceneSize) return;
    if (outlineFramebuffers[0]) glDeleteFramebuffers(2, outlineFramebuffers);
    if (outlineTextures[0]) glDeleteTextures(2, outlineTextures);
    glGenTextures(2, outlineTextures);
    glGenFramebuffers(2, outlineFramebuffers);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, outlineTextures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneSize.x, sceneSize.y, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, outlineFramebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               outlineTextures[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    outlineSize = sceneSize;
}

void Renderer::DrawOutlines(const SceneDraw& scene, const glm::ivec4& viewport) {
    float width = 0;
    for (const MeshDraw& draw : scene.meshes)
        if (draw.outline) width = std::max(width, draw.outlineWidth);
    if (width <= 0) return;
    const int radius =
        std::clamp(static_cast<int>(std::lround(width * static_cast<float>(sceneSize.y) /
                                                kOutlineReferenceHeight)),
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
        if (!draw.outline || ShapeDrawnElsewhere(draw)) continue;
        const GpuCache::GpuMesh* gpu = cache->MeshFor(draw.mesh);
        if (!gpu) continue;
        maskProgram->Set("uModel", draw.model);
        maskProgram->Set("uColor", draw.outlineColor);
        glBindVertexArray(gpu->vao);
        DrawShape(*gpu);
        ++stats.drawCalls;
    }

    glViewport(0, 0, sceneSize.x, sceneSize.y);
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
    dilateProgram->Set("uStep", glm::vec2(1.0f / static_cast<float>(sceneSize.x), 0));
    dilateProgram->Set("uComposite", 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    BindSceneTarget();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, outlineTextures[1]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, outlineTextures[0]);
    glActiveTexture(GL_TEXTURE0);
    dilateProgram->Set("uStep", glm::vec2(0, 1.0f / static_cast<float>(sceneSize.y)));
    dilateProgram->Set("uComposite", 1);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls += 2;
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::DrawScene(const SceneDraw& scene) {
    if (lost) return;
    const glm::vec4& vp = scene.camera.viewport;
    const glm::vec2 area(sceneSize);
    const int x = static_cast<int>(vp.x * area.x);
    const int y = static_cast<int>(vp.y * area.y);
    const int w = std::max(1, static_cast<int>(vp.z * area.x));
    const int h = std::max(1, static_cast<int>(vp.w * area.y));

    Shadows shadows;
    if (scene.shadows && scene.quality.shadowMapSize > 0 && scene.sun && scene.sun->shadows &&
        scene.sun->shadowStrength > 0)
        DrawSunShadowMap(scene, shadows);
    if (scene.shadows && scene.quality.spotShadowMapSize > 0) DrawSpotShadowMap(scene, shadows);

    const bool whole = x == 0 && y == 0 && w == sceneSize.x && h == sceneSize.y;
    if (!whole) ClearPendingBlack();
    BindSceneTarget();
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    GLbitfield clear = kDepthClear;
    // The background triangle gives every pixel no solid covers the background's colour. Without
    // grain, the look changes the background only by its gamma and the vignette; the vignette is
    // left out there, as a triangle over the whole view costs more than it shows (the background
    // is seldom seen, and dark where it is).
    const bool covered = finalInScene && finalPass.full && scene.camera.clearColor;
    if (!covered && (scene.camera.clearColor || blackPending)) {
        glm::vec3 bg = scene.camera.clearColor ? glm::vec3(scene.camera.background) : glm::vec3(0);
        if (finalInScene) bg = WithGamma(bg, finalPass.gamma);
        glClearColor(bg.r, bg.g, bg.b, 1);
        clear |= GL_COLOR_BUFFER_BIT;
    } else if (covered && whole && !epoxy_is_desktop_gl()) {
        // A tiled GPU then need not load the last frame's colour.
        const GLenum colour = offscreen ? GL_COLOR_ATTACHMENT0 : GL_COLOR;
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &colour);
    }
    blackPending = false;
    glDepthMask(GL_TRUE);
    glClear(clear);
    glDisable(GL_SCISSOR_TEST);
    // Not where the overlay hides the view whole (rows of the window, in the view's pixels; a
    // row short where the view is scaled up, as the scaling blends neighbouring rows).
    const int margin = offscreen ? 1 : 0;
    const int low = std::max(y, hiddenBottom * sceneSize.y / size.y - margin);
    const int high = std::min(y + h, sceneSize.y - hiddenTop * sceneSize.y / size.y + margin);
    if (high <= low) {
        BindSceneTarget();
        return;
    }
    const bool clipped = low > y || high < y + h;
    if (clipped) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, low, w, high - low);
    }
    DrawMeshes(scene, shadows);
    stats.drawCalls += lines->Draw(scene.lines, scene.camera.projection * scene.camera.view);
    if (clipped) glDisable(GL_SCISSOR_TEST);
    DrawOutlines(scene, {x, y, w, h});
    BindSceneTarget();
}

void Renderer::DrawOverlay(const OverlayDraw& draw) {
    if (lost) return;
    ResolveScene();
    stats.drawCalls += overlay->Draw(draw, size);
}

Bitmap Renderer::ReadPixels() {
    Bitmap image = Bitmap::Filled(size.x, size.y, 0, 0, 0, 255);
    if (lost) return image;
    ResolveScene();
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
