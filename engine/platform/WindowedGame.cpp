/*
 * Runs the game loop against a real window: events in, one runtime step, then a swap or an attempt
 * at recovery, then a sleep if time is left. Open builds the parts in order of need (window with
 * its context, renderer, render service, input, sound), and the destructor unhooks them from the
 * runtime. The render service and the runtime are handed plain pointers to the renderer and the
 * input, so these are detached before they are destroyed. RunWindowed wraps it all, from opening
 * to SDL_Quit, and returns the exit code.
 */
#include "engine/platform/WindowedGame.h"

#include <SDL2/SDL.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/RenderService.h"
#include "engine/platform/Renderer.h"
#include "engine/platform/audio/AudioOutput.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {
constexpr double kFramePeriod = 1.0 / 60.0;
// In seconds of `clock`, which adds up frame times and so stands still while the game waits in the
// background.
constexpr double kRecoveryInterval = 1.0;
}  // namespace

// With a period of 16.7 ms the limit is 15 ms: a frame of 10 ms sleeps 6.7 ms, one of 15.5 ms not
// at all. A negative time also gives no sleep.
double PacingSleep(double elapsed, double period) {
    if (elapsed < 0 || elapsed >= period * 0.9) return 0;
    return period - elapsed;
}

WindowedGame::WindowedGame(Runtime& runtime, const WindowedOptions& options)
    : runtime(runtime), options(options) {}

std::unique_ptr<WindowedGame> WindowedGame::Open(Runtime& runtime, const WindowedOptions& options,
                                                 std::string& error) {
    std::unique_ptr<WindowedGame> game(new WindowedGame(runtime, options));
    WindowSettings settings = options.window;
    settings.fullscreen = settings.fullscreen || options.fullscreen;
    // Otherwise the reported times would include waiting for the display.
    if (options.fpsReport) settings.vsync = false;
    if (settings.title.empty()) settings.title = runtime.options().name;
    game->win = Window::Open(settings, error);
    // Returning early destroys the half-built game, which is why the destructor tests `service`
    // before using it.
    if (!game->win) return nullptr;
    game->gpu = Renderer::Create(error);
    if (!game->gpu) return nullptr;
    game->service = &runtime.GetService<RenderService>();
    game->service->Attach(game->gpu.get(), game->win->DrawableSize());
    // The first scene loaded before the service existed.
    ApplySceneRenderSettings(runtime.activeScene());
    runtime.SetInputSource(options.input ? options.input : &game->deviceInput);
    // Pointer events reach widgets through the event system; sound goes out through SDL.
    runtime.GetService<EventSystem>();
    AudioSystem::current().SetDevice(AudioOutput::Open(SoundMixer::kDefaultRate, options.mute));
    const glm::ivec2 size = game->win->DrawableSize();
    Screen::SetSize(size.x, size.y);
    game->lastCounter = SDL_GetPerformanceCounter();
    return game;
}

WindowedGame::~WindowedGame() {
    // Detach first, so the service does not keep a pointer to the renderer destroyed below. The
    // window, and with it the GL context, is still there at that point.
    if (service) service->Attach(nullptr, {1, 1});
    // The runtime may have ended or been replaced already; comparing addresses avoids touching it
    // in that case.
    if (Runtime::Exists() && &Runtime::Current() == &runtime) runtime.SetInputSource(nullptr);
    gpu.reset();
}

bool WindowedGame::Drawing() const {
    return gpu && !gpu->ContextLost();
}

void WindowedGame::SimulateContextLoss() {
    if (gpu) gpu->MarkContextLost();
}

std::filesystem::path WindowedGame::DefaultScreenshotPath() const {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    // The frame count at the end of the name keeps apart two screenshots taken within the same
    // second.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return std::filesystem::path(Application::persistentDataPath()) / "screenshots" /
           (runtime.options().name + "-" + std::string(stamp) + "-" + std::to_string(framesRun) +
            ".png");
}

void WindowedGame::RequestScreenshot(std::filesystem::path file) {
    service->RequestScreenshot(std::move(file));
}

// Cases that end in `continue` are used up here; those that `break` go on to the device input, so
// the game sees F11, F12 and Alt+Enter as well.
void WindowedGame::HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                runtime.Quit();
                continue;
            case SDL_WINDOWEVENT:
                // Keys let go while another window has the focus are not reported here and would
                // otherwise stay held.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) deviceInput.ReleaseAll();
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    event.window.event == SDL_WINDOWEVENT_HIDDEN)
                    inBackground = true;
                if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
                    event.window.event == SDL_WINDOWEVENT_SHOWN)
                    inBackground = false;
                continue;
            case SDL_RENDER_DEVICE_RESET:
                SimulateContextLoss();
                continue;
            case SDL_KEYDOWN:
                // Holding F11 sends repeated key-down events, which would flip fullscreen back and
                // forth.
                if (!event.key.repeat) {
                    const SDL_Scancode key = event.key.keysym.scancode;
                    if (key == SDL_SCANCODE_F12) RequestScreenshot(DefaultScreenshotPath());
                    if (key == SDL_SCANCODE_F11 ||
                        (key == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)))
                        win->SetFullscreen(!win->IsFullscreen());
                }
                break;
            default:
                break;
        }
        deviceInput.Handle(event, win->Size(), win->DrawableSize());
    }
}

// Called each frame while nothing can be drawn. The first call only sets the time: a loss noticed
// at clock 10 is first tried at 11 and, if that fails, again a second later.
void WindowedGame::RecoverContext() {
    if (!recovering) {
        // Give the driver a moment before asking for a new context.
        recovering = true;
        nextRecoveryTime = clock + kRecoveryInterval;
        return;
    }
    if (clock < nextRecoveryTime) return;
    nextRecoveryTime = clock + kRecoveryInterval;
    // The order matters: the service lets go of the renderer, the renderer goes, and only then is
    // its context replaced.
    service->Attach(nullptr, {1, 1});
    gpu.reset();
    std::string error;
    if (win->RecreateContext()) gpu = Renderer::Create(error);
    if (!gpu) {
        // `error` is filled only by the renderer; RecreateContext logs its own failure and leaves
        // it empty.
        if (!error.empty()) Log::Warning(error);
        return;
    }
    service->Attach(gpu.get(), win->DrawableSize());
    recovering = false;
    Log::Info("drawing again with a new GL context");
}

bool WindowedGame::RunFrame() {
    const uint64_t start = SDL_GetPerformanceCounter();
    const std::clock_t cpuStart = std::clock();  // the process's, all threads
    HandleEvents();
    // A scripted run never waits for a window that nobody looks at.
    if (inBackground && !Application::runInBackground() && !options.fixedFrameTime) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Keeps the pause out of the next measured frame time, so the game does not jump ahead
        // when it comes back.
        lastCounter = SDL_GetPerformanceCounter();
        return !runtime.QuitRequested();
    }
    const glm::ivec2 size = win->DrawableSize();
    Screen::SetSize(size.x, size.y);
    // Repeated every frame so that a resized window reaches the service with its new size.
    if (gpu) service->Attach(gpu.get(), size);

    const uint64_t now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double measured = static_cast<double>(now - lastCounter) / frequency;
    lastCounter = now;
    // The first frame has no earlier one to measure from, so it counts as one period.
    const double frameTime = options.fixedFrameTime || framesRun == 0 ? kFramePeriod : measured;
    clock += frameTime;

    // `framesRun` does not yet include this frame: with `frames` 3, the last one starts at 2. The
    // screenshot test below counts the same way, and its request must come before the step that
    // draws the picture.
    const bool last = options.frames > 0 && framesRun + 1 >= options.frames;
    // Without a frame count the picture is of the first frame, and the game goes on.
    const int shotFrame = options.frames > 0 ? options.frames : 1;
    if (framesRun + 1 == shotFrame && !options.screenshotPath.empty())
        RequestScreenshot(options.screenshotPath);

    if (options.beforeFrame)
        for (auto& file : options.beforeFrame(runtime, static_cast<float>(frameTime)))
            RequestScreenshot(std::move(file));
    runtime.Step(static_cast<float>(frameTime));
    ++framesRun;

    // Tested after the step, so a loss marked during this frame already skips its swap.
    if (!Drawing())
        RecoverContext();
    else
        win->SwapBuffers();

    // Taken before the pacing sleep, so the report holds work and swap time only.
    if (framesRun > 1)
        report.Add(static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency,
                   static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    if (!options.fixedFrameTime && !options.fpsReport) {
        // Counted from `now`, where frame times are measured, and including the swap, so a swap
        // that waited for the display leaves nothing to sleep.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        const double sleep = PacingSleep(spent, kFramePeriod);
        if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
    }
    return !runtime.QuitRequested() && !last;
}

int WindowedGame::Run() {
    while (RunFrame()) {
    }
    return service->ScreenshotsOk() ? 0 : 1;
}

int RunWindowed(Runtime& runtime, const WindowedOptions& options) {
    std::string error;
    auto game = WindowedGame::Open(runtime, options, error);
    if (!game) {
        Log::Error(error);
        SDL_Quit();
        return 1;
    }
    const int code = game->Run();
    if (options.fpsReport) std::printf("%s\n", game->frameTimes().Line().c_str());
    // The game, with its renderer and window, has to go before SDL_Quit, and so does the audio
    // device.
    game.reset();
    AudioSystem::current().SetDevice(nullptr);
    SDL_Quit();
    return code;
}

}  // namespace engine
