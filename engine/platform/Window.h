#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowSettings {
    std::string title;  // empty: the program's name
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    bool hidden = false;  // tests and screenshots need no visible window
    bool gles = false;    // an OpenGL ES 3.0 context, as on a phone, instead of GL 3.3 core
};

// The game's window with its OpenGL 3.3 core (or OpenGL ES 3.0) context, made current on the
// calling thread.
// High-DPI aware: the drawable may have more pixels than the window has points.
class Window {
public:
    // Nullptr and a one-line `error` when there is no display or no suitable GL context.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 Size() const;          // points, what mouse positions use
    glm::ivec2 DrawableSize() const;  // pixels, what drawing uses
    bool IsFullscreen() const;
    void SetFullscreen(bool value);
    // Presents the frame; with vsync this waits for the display.
    void SwapBuffers();
    // Whether the swap waits for the display (vsync could be refused by the driver).
    bool SwapWaits() const { return swapWaits; }

    // Replaces a lost GL context with a new one; false (logged) when none can be made.
    bool RecreateContext();

    SDL_Window* Handle() const { return window; }

private:
    Window() = default;
    bool MakeContext(std::string& error);

    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool vsync = true;
    bool gles = false;
    bool swapWaits = false;
};

}  // namespace engine
