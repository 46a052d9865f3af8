// Opening the window where there is no display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <cstdlib>

#include "engine/platform/Window.h"

namespace engine {
namespace {

TEST(WindowDeathTest, NoDisplayIsAClearErrorNotAWindowToNowhere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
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
        ::testing::ExitedWithCode(3),
        "no display available .*; run with --headless or under xvfb-run");
}

}  // namespace
}  // namespace engine
