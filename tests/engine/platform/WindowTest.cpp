// Opening the window where there is no display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <cstdlib>

#include "engine/platform/Window.h"

namespace engine {
namespace {

// Opens a hidden window in a child process with DISPLAY as given (nullptr: unset) and expects
// the refusal to match `message`.
void ExpectNoWindow(const char* display, const char* message) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (display)
                setenv("DISPLAY", display, 1);
            else
                unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            std::string error;
            WindowSettings settings;
            settings.hidden = true;
            const auto window = Window::Open(settings, error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(window ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), message);
}

TEST(WindowDeathTest, NoDisplayIsAClearErrorNotAWindowToNowhere) {
    ExpectNoWindow(nullptr, "no display available .*; run with --headless or under xvfb-run");
}

// A dead Xvfb is told apart from no display at all.
TEST(WindowDeathTest, AnUnreachableDisplayIsNamedInTheError) {
    ExpectNoWindow(":4321", "no display available \\(cannot connect to the display \":4321\"\\)");
}

}  // namespace
}  // namespace engine
