#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/Renderer.h"
#include "engine/platform/Window.h"

namespace engine::testing {

// A hidden window with a GL context and a renderer, for drawing tests. Uses the X display when
// there is one (xvfb-run) and SDL's offscreen driver otherwise.
struct GlTestWindow {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;

    explicit GlTestWindow(int width = 320, int height = 240, bool gles = false) {
        PrepareEnvironment();
        WindowSettings settings;
        settings.width = width;
        settings.height = height;
        settings.hidden = true;
        settings.vsync = false;
        settings.resizable = false;
        settings.gles = gles;
        window = Window::Open(settings, error);
        if (window) renderer = Renderer::Create(error);
    }

    static void PrepareEnvironment() {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!std::getenv("XDG_RUNTIME_DIR")) {
            const auto dir = std::filesystem::temp_directory_path() / "facility-test-runtime";
            std::filesystem::create_directories(dir);
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        }
    }
};

}  // namespace engine::testing
