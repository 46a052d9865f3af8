#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/platform/Bitmap.h"
#include "engine/platform/DrawList.h"
#include "engine/platform/GpuCache.h"
#include "engine/platform/OcclusionBuffer.h"

namespace engine {

class GpuCache;
class GlProgram;
class LineRenderer;
class LitPrograms;
class OverlayRenderer;
class SceneTarget;
class ShadowMap;
struct GridFace;

// Draws a frame's scene and overlay lists with OpenGL 3.3 core or OpenGL ES 3.0 into the current
// context's
// default framebuffer: shadow passes for the sun and one spot light, the lit scene with fog (each
// draw with the shader variant and the lights it needs), the outline of highlighted meshes, then
// the 2D layer. Needs the context current for its whole life.
class Renderer {
public:
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
    };

    // Nullptr and `error` when the context lacks what drawing needs (GL 3.3, the shaders).
    static std::unique_ptr<Renderer> Create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts a frame of the given drawable size (pixels); clears to black. The views are drawn
    // at `frame.renderScale` of that size and carried to the window by the final pass (or a
    // plain copy) before the overlay or a read; at full size they are drawn into the window.
    // The scene's own shaders give the final look, except the full look of a scaled view.
    void BeginFrame(glm::ivec2 drawableSize, const FrameDraw& frame = {});
    // Draws one camera's view over what is already there (its clear flag says whether to
    // clear colour first).
    void DrawScene(const SceneDraw& scene);
    // Draws the 2D layer on top of everything so far.
    void DrawOverlay(const OverlayDraw& overlay);
    // The pixels drawn so far this frame, rows from the top.
    Bitmap ReadPixels();
    // Waits until the GPU has done everything asked of it (for measuring).
    void Finish() const;

    const Stats& FrameStats() const { return stats; }
    glm::ivec2 DrawableSize() const { return size; }
    // The size the 3D views of this frame are drawn at.
    glm::ivec2 ViewSize() const { return sceneSize; }

    // True once the GL context reported a reset; nothing is drawn any more and the GL names
    // are forgotten (the context that owned them is gone).
    bool ContextLost();
    void MarkContextLost();

private:
    Renderer();
    bool Init(std::string& error);
    // What the view's shadow passes produced for the lit pass.
    struct Shadows {
        bool sun = false;
        glm::mat4 sunViewProjection{1.0f};
        const PointLightDraw* spot = nullptr;  // the one spot light that casts shadows
        glm::mat4 spotViewProjection{1.0f};
    };
    void DrawSunShadowMap(const SceneDraw& scene, Shadows& shadows);
    void DrawSpotShadowMap(const SceneDraw& scene, Shadows& shadows);
    struct Caster {
        const MeshDraw* draw;
        const GpuCache::GpuMesh* gpu;
    };
    std::vector<Caster> CastersIn(const SceneDraw& scene, const glm::mat4& viewProjection);
    // Draws the casters into `map` unless it already holds them as they stand.
    void DrawShadowMap(ShadowMap& map, const SceneDraw& scene, const glm::mat4& viewProjection);
    void DrawCasters(const std::vector<Caster>& casters, const glm::mat4& viewProjection);
    void BindSceneTarget();
    // Clears the target black unless a view already cleared or covered all of it.
    void ClearPendingBlack();
    void ResolveScene();
    void DrawMeshes(const SceneDraw& scene, const Shadows& shadows);
    void SetViewUniforms(GlProgram& program, const SceneDraw& scene, const Shadows& shadows);
    static void SetLightUniforms(GlProgram& program,
                                 const std::vector<const PointLightDraw*>& lights,
                                 const PointLightDraw* shadowedSpot, bool perVertex);
    void SetFinalLookUniforms(GlProgram& program) const;
    void DrawBackground(const glm::vec4& color);
    // A run of a cut mesh's indices to draw, with the block of cells it is (nullptr: a face
    // without blocks).
    struct SeenRun {
        uint32_t first;
        uint32_t count;
        const Box* block;
    };
    // The faces of a cut mesh that turn toward `viewer`, of those only the blocks of cells in
    // the view's frustum and not closed off, in index order.
    std::vector<SeenRun> FacesSeen(const std::vector<GridFace>& faces, const glm::mat4& model,
                                   const glm::vec3& viewer, const Frustum& frustum) const;
    void DrawOutlines(const SceneDraw& scene, const glm::ivec4& viewport);
    void EnsureOutlineTargets();

    std::unique_ptr<GpuCache> cache;
    std::unique_ptr<LitPrograms> litPrograms;
    std::unique_ptr<GlProgram> depthProgram;
    std::unique_ptr<GlProgram> maskProgram;
    std::unique_ptr<GlProgram> dilateProgram;
    std::unique_ptr<OverlayRenderer> overlay;
    std::unique_ptr<LineRenderer> lines;
    // [none, full, vignette only (kFinalLook's FINAL_LOOK)][scaled up]
    std::unique_ptr<GlProgram> finalPrograms[3][2];
    std::unique_ptr<GlProgram> backgroundProgram;  // the full look where no solid was drawn
    std::unique_ptr<SceneTarget> sceneTarget;

    OcclusionBuffer occlusion;  // the view's, remade for each
    std::unique_ptr<ShadowMap> sunShadowMap;
    std::unique_ptr<ShadowMap> spotShadowMap;
    unsigned outlineFramebuffers[2] = {0, 0};
    unsigned outlineTextures[2] = {0, 0};
    glm::ivec2 outlineSize{0, 0};
    unsigned emptyVao = 0;

    glm::ivec2 size{0, 0};
    glm::ivec2 sceneSize{0, 0};
    bool offscreen = false;     // the views go to sceneTarget, not yet carried to the window
    bool finalInScene = false;  // the scene's shaders give the final look
    bool blackPending = false;  // the frame's black not yet cleared
    FinalPassDraw finalPass;
    int hiddenTop = 0, hiddenBottom = 0;  // rows of the window the overlay hides
    Stats stats;
    bool lost = false;
};

}  // namespace engine
