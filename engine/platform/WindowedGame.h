#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/DeviceInput.h"
#include "engine/platform/FpsReport.h"
#include "engine/platform/GameLoop.h"
#include "engine/platform/Window.h"

namespace engine {

class Renderer;
class RenderService;
class Runtime;

// How long to sleep after a frame that took `elapsed` seconds so frames come `period` apart;
// nothing when the frame was nearly that long already (a display's vsync is pacing it).
double PacingSleep(double elapsed, double period);

// The game in a window: each frame reads the devices, runs the runtime's frame (which draws
// every camera and canvas), and presents it, with sound unless muted. F12 writes a screenshot into
// the data folder, F11 or Alt+Enter toggles fullscreen, closing the window quits. A lost GL context
// stops the drawing, not the game; a new context is tried every second. While the window is
// minimised the frames stop, unless Application::runInBackground says the game goes on.
class WindowedGame {
public:
    // Nullptr and a one-line `error` when no window or GL context can be had.
    static std::unique_ptr<WindowedGame> Open(Runtime& runtime, const WindowedOptions& options,
                                              std::string& error);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // One frame; false once the game should end (it quit, or `frames` frames ran).
    bool RunFrame();
    // Frames until the end; the exit code (1 when a requested screenshot failed).
    int Run();

    void RequestScreenshot(std::filesystem::path file);
    Window& window() { return *win; }
    DeviceInput& input() { return deviceInput; }
    // The current renderer; nullptr while a lost context is being replaced.
    Renderer* renderer() const { return gpu.get(); }
    // Drops the GL context as a driver reset would (for tests of the recovery).
    void SimulateContextLoss();
    bool Drawing() const;
    // The durations of the frames after the first (which makes the GPU's copies).
    const FpsReport& frameTimes() const { return report; }

private:
    WindowedGame(Runtime& runtime, const WindowedOptions& options);
    void HandleEvents();
    void RecoverContext();
    std::filesystem::path DefaultScreenshotPath() const;

    Runtime& runtime;
    WindowedOptions options;
    std::unique_ptr<Window> win;
    std::unique_ptr<Renderer> gpu;
    RenderService* service = nullptr;
    DeviceInput deviceInput;
    FpsReport report;
    int framesRun = 0;
    uint64_t lastCounter = 0;
    bool recovering = false;
    bool inBackground = false;  // minimised or hidden: frames wait unless runInBackground
    double nextRecoveryTime = 0;
    double clock = 0;
};

}  // namespace engine
