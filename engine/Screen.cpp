/*
 * Keeps one size for the whole process in a function-local static, starting at the defaults and
 * held to at least one: SetSize(0, 720) stores 1 by 720.
 */
#include "engine/Screen.h"

#include <algorithm>

namespace engine {
namespace {

struct ScreenSize {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
};

ScreenSize& Current() {
    static ScreenSize size;
    return size;
}

}  // namespace

int Screen::width() {
    return Current().width;
}
int Screen::height() {
    return Current().height;
}

void Screen::SetSize(int width, int height) {
    Current().width = std::max(1, width);
    Current().height = std::max(1, height);
}

}  // namespace engine
