#pragma once

#include <chrono>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>

#include "engine/Service.h"
#include "engine/platform/AutoRenderScale.h"
#include "engine/platform/DrawList.h"
#include "engine/platform/SceneCollector.h"
#include "engine/platform/SpriteBitmaps.h"
#include "engine/platform/UiCollector.h"

namespace engine {

class Renderer;

// The drawing step of the runtime's frame: every camera's view, then every canvas, into the
// attached renderer at the quality settings' render scale; a requested screenshot is read back
// right after. With no renderer
// (headless) it only keeps the scene's light and fog settings.
class RenderService : public Service {
public:
    ServiceOrder Order() const override { return ServiceOrder::Drawing; }
    void OnSceneLoaded(Scene& scene) override;
    void OnDraw() override;

    // The renderer to draw with and its drawable size; nullptr stops drawing.
    void Attach(Renderer* target, glm::ivec2 drawableSize);
    // Writes a PNG of the next drawn frame.
    void RequestScreenshot(std::filesystem::path file) { pendingScreenshot = std::move(file); }
    // False once a screenshot could not be written.
    bool ScreenshotsOk() const { return screenshotsOk; }
    int FramesDrawn() const { return framesDrawn; }
    // What the next frame is drawn with: the render scale (the automatic one when the
    // preference says so) and the final pass of the scene's settings and the preset.
    FrameDraw NextFrame();

private:
    Renderer* renderer = nullptr;
    glm::ivec2 size{1, 1};
    SpriteBitmaps bitmaps;
    SceneCollector sceneCollector{bitmaps};
    UiCollector uiCollector{bitmaps};
    std::optional<std::filesystem::path> pendingScreenshot;
    bool screenshotsOk = true;
    int framesDrawn = 0;
    AutoRenderScale autoScale;
    std::optional<std::chrono::steady_clock::time_point> lastDraw;
};

// Applies a scene's "render" settings, logging a warning naming the scene for bad values.
void ApplySceneRenderSettings(const Scene& scene);

}  // namespace engine
