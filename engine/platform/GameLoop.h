#pragma once

#include <filesystem>

#include "engine/platform/Window.h"

namespace engine {

class Runtime;

// How the game runs in its window.
struct WindowedOptions {
    bool fullscreen = false;
    bool mute = false;                     // no sound device at all
    int frames = 0;                        // 0: until the game quits
    std::filesystem::path screenshotPath;  // a PNG of the last of `frames` frames (or the first)
    bool fixedFrameTime = false;           // each frame counts 1/60 s, run as fast as it draws
    WindowSettings window;                 // size, title, vsync (`fullscreen` above wins)
};

// The entry point of the windowed game: runs `runtime` (its first scene loaded) until it
// quits or `options.frames` frames ran. Returns the exit code: 0, or 1 when a requested
// screenshot could not be written or when there is no display (one line in the log says so).
int RunWindowed(Runtime& runtime, const WindowedOptions& options);

}  // namespace engine
