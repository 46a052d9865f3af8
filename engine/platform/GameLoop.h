#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/platform/Window.h"

namespace engine {

class Runtime;
class InputSource;

// How the game runs in its window.
struct WindowedOptions {
    bool fullscreen = false;
    bool mute = false;                     // no sound device at all
    int frames = 0;                        // 0: until the game quits
    std::filesystem::path screenshotPath;  // a PNG of the last of `frames` frames (or the first)
    bool fixedFrameTime = false;           // each frame counts 1/60 s, run as fast as it draws
    // Unpaced (no vsync, no sleep); the frame times are summed up in one printed line at the end.
    bool fpsReport = false;
    WindowSettings window;  // size, title, vsync (`fullscreen` above wins)
    // A scripted run: the input comes from here instead of the devices, and `beforeFrame` runs
    // before each frame, returning the screenshots to take of that frame.
    InputSource* input = nullptr;
    std::function<std::vector<std::filesystem::path>(Runtime&, float frameTime)> beforeFrame;
};

// The entry point of the windowed game: runs `runtime` (its first scene loaded) until it
// quits or `options.frames` frames ran. Returns the exit code: 0, or 1 when a requested
// screenshot could not be written or when there is no display (one line in the log says so).
int RunWindowed(Runtime& runtime, const WindowedOptions& options);

}  // namespace engine
