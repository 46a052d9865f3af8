#pragma once

#include <glm/vec2.hpp>

namespace engine {

// The size of the game's screen in pixels, as the window (or a test) reports it. Canvases scale
// to it and pointer positions are measured on it, origin bottom-left.
class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width();
    static int height();
    static glm::vec2 size() { return {float(width()), float(height())}; }
    // Sizes below one pixel count as one (a minimised window).
    static void SetSize(int width, int height);
};

}  // namespace engine
