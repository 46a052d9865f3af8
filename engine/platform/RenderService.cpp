/*
 * Runs one frame of drawing: the overlay is collected first, since the rows it hides go into the
 * frame's settings, then the renderer begins the frame, draws each view and lays the overlay on
 * top. NextFrame chooses the render scale and final pass, and a pending screenshot is read back
 * last, when the picture is complete.
 */
#include "engine/platform/RenderService.h"

#include <nlohmann/json.hpp>
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/platform/HiddenRows.h"
#include "engine/platform/Renderer.h"
#include "engine/render/RenderSettings.h"

namespace engine {

void ApplySceneRenderSettings(const Scene& scene) {
    const nlohmann::json none;
    const nlohmann::json& settings = scene.settings.Json();
    // The const operator[] of the JSON library needs the key to exist, hence the check; without a
    // "render" section Apply gets a null value.
    const nlohmann::json& render =
        settings.is_object() && settings.contains("render") ? settings["render"] : none;
    const std::string problems = RenderSettings::Apply(render);
    if (!problems.empty())
        Log::Warning("scene \"" + scene.name + "\": settings.render: " + problems +
                     "; using the default");
}

void RenderService::OnSceneLoaded(Scene& scene) {
    ApplySceneRenderSettings(scene);
}

void RenderService::Attach(Renderer* target, glm::ivec2 drawableSize) {
    renderer = target;
    size = glm::max(drawableSize, glm::ivec2(1));
}

FrameDraw RenderService::NextFrame() {
    // Wall-clock time between draws: what the automatic scale has to hold, whatever time the
    // game itself counts.
    const auto now = std::chrono::steady_clock::now();
    // Each call counts as one draw, so an extra call within a frame would feed the automatic scale
    // a far too short time. The first call has nothing to measure from.
    if (lastDraw) autoScale.Update(std::chrono::duration<double>(now - *lastDraw).count());
    lastDraw = now;

    FrameDraw frame;
    const float scale = QualitySettings::renderScale();
    frame.renderScale = scale == QualitySettings::kAutomatic ? autoScale.scale() : scale;
    FinalPassDraw& pass = frame.finalPass;
    pass.vignette = RenderSettings::vignette;
    pass.grain = RenderSettings::grain;
    pass.gamma = RenderSettings::gamma;
    // Counted in frames, not seconds: frame 90 gives 1.5. The wrap keeps the float small enough
    // for fine steps.
    pass.time = static_cast<float>(framesDrawn % 100000) / 60.0f;
    pass.full = QualitySettings::level().fullFinalPass;
    // Grain alone turns the pass on only at the full level.
    pass.on = QualitySettings::level().finalPass &&
              (pass.vignette > 0 || (pass.full && pass.grain > 0) || pass.gamma != 1);
    return frame;
}

void RenderService::OnDraw() {
    if (!renderer || renderer->ContextLost()) return;
    bitmaps.Collect();
    // The overlay first: the views need not draw what its banner strips hide.
    const OverlayDraw overlay = uiCollector.Collect(size);
    FrameDraw frame = NextFrame();
    const HiddenRows hidden = RowsHiddenBy(overlay, size);
    frame.hiddenTop = hidden.top;
    frame.hiddenBottom = hidden.bottom;
    renderer->BeginFrame(size, frame);
    for (const SceneDraw& view : sceneCollector.Collect(renderer->ViewSize()))
        renderer->DrawScene(view);
    renderer->DrawOverlay(overlay);
    ++framesDrawn;
    if (!pendingScreenshot) return;
    const std::filesystem::path file = *pendingScreenshot;
    // Cleared before writing, so a failed screenshot is not tried again every frame.
    pendingScreenshot.reset();
    std::string error;
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (WritePng(file, renderer->ReadPixels(), error)) {
        Log::Info("screenshot written to " + file.string());
    } else {
        screenshotsOk = false;
        Log::Error("screenshot " + error);
    }
}

}  // namespace engine
