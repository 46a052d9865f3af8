/*
 * Opens an SDL window and gives it an OpenGL context of the kind the settings ask for. Open brings
 * up the video subsystem, sets the context attributes, creates the window and calls MakeContext,
 * which RecreateContext uses again later with the vsync and API choice stored in the object. Size,
 * fullscreen and swap calls then work on the same window, which stays the same when its context is
 * replaced.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/Log.h"
#include "engine/platform/DriverPinning.h"

namespace engine {

namespace {

std::string NoDisplay(const std::string& why) {
    return "no display available (" + why + "); run with --headless or under xvfb-run";
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = NoDisplay(SDL_GetError());
        return nullptr;
    }
    // With no display SDL quietly falls back to drawing nowhere; that only counts when asked
    // for by name (tests, screenshots without X).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // The name is compared without regard to case, so SDL_VIDEODRIVER=Dummy still accepts the
    // "dummy" driver.
    if ((driver == "offscreen" || driver == "dummy") &&
        !(asked && SDL_strcasecmp(asked, driver.c_str()) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // A set DISPLAY that SDL could not reach is a different fault from none at all.
        const char* display = SDL_getenv("DISPLAY");
        error = NoDisplay(display && *display
                              ? std::string("cannot connect to the display \"") + display + "\""
                              : std::string("DISPLAY is not set"));
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, settings.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        settings.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Nothing draws with a stencil; without one a depth clear is a plain fill, not a masked
    // read and write of every pixel (llvmpipe).
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    // From here on the object owns what has been made: an early return destroys it, and the
    // destructor frees the window and any context.
    std::unique_ptr<Window> result(new Window());
    result->vsync = settings.vsync;
    result->gles = settings.gles;
    result->window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, flags);
    if (!result->window) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (!result->MakeContext(error)) return nullptr;
    // Typing never reaches the game: keys arrive as key codes only.
    SDL_StopTextInput();
    return result;
}

// Can fail with `context` already set, when the driver's version is too low. The caller cleans up:
// Open by dropping the Window, RecreateContext by deleting the context.
bool Window::MakeContext(std::string& error) {
    const char* api = gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot create an ") + api + " context (" + SDL_GetError() + ")";
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    PinGraphicsDrivers();
    // Epoxy asks the current context, so this comes after SDL_GL_MakeCurrent. It reports 3.3 as
    // 33, hence the division and remainder by 10 in the message.
    if (epoxy_is_desktop_gl() == gles || epoxy_gl_version() < (gles ? 30 : 33)) {
        error = std::string(api) + " is needed; the driver offers " +
                (epoxy_is_desktop_gl() ? "OpenGL " : "OpenGL ES ") +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    // The swap interval has to be set again for each new context. The flag stays false when vsync
    // is off or the driver refuses both intervals.
    swapWaits = false;
    if (vsync) {
        // Adaptive vsync where the driver has it, else plain.
        swapWaits = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    return true;
}

// The old context is deleted first, so a failure leaves the window open with no context;
// SwapBuffers then does nothing, and the call can be repeated.
bool Window::RecreateContext() {
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    std::string error;
    if (!MakeContext(error)) {
        Log::Warning(error);
        if (context) SDL_GL_DeleteContext(context);
        context = nullptr;
        return false;
    }
    return true;
}

Window::~Window() {
    // The context goes before the window it was made for.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
}

glm::ivec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

bool Window::IsFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test holds for the mode
    // SetFullscreen uses.
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::SetFullscreen(bool value) {
    if (SDL_SetWindowFullscreen(window, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
}

void Window::SwapBuffers() {
    if (context) SDL_GL_SwapWindow(window);
}

}  // namespace engine
