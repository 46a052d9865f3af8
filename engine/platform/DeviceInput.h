#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/Input.h"

union SDL_Event;

namespace engine {

// Turns SDL's keyboard, mouse and touch events into the runtime's view of a frame: held keys
// (by physical key, so WASD works on any layout), the mouse (pointer -1), touches numbered
// 0, 1, … in the order fingers land (the lowest free number), and the raw pointer events in
// the order they happened. Positions are drawable pixels, origin bottom left. A press and
// release inside one frame still shows as held for that frame. Typed text is never read.
class DeviceInput : public InputSource {
public:
    // Takes one SDL event; `windowSize` (points) and `drawableSize` (pixels) convert positions.
    void Handle(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize);
    // This frame's input; the next frame starts from it.
    InputFrame Poll() override;
    // Lets go of every key and button (the window lost focus, so no release will come).
    void ReleaseAll();

    static KeyCode KeyFromScancode(int scancode);

private:
    struct Finger {
        int64_t sdlId = 0;
        int id = 0;
        glm::vec2 position{0.0f};
        glm::vec2 positionAtPoll{0.0f};
        bool began = true;
        bool moved = false;
        bool ended = false;
    };

    void Press(KeyCode key);
    void Release(KeyCode key);
    void MouseButton(int button, bool down);
    void AddPointerEvent(int id, PointerAction action, glm::vec2 position);
    Finger* FindFinger(int64_t sdlId);
    int FreeFingerId() const;

    InputFrame frame;
    std::vector<KeyCode> pressedThisFrame;
    std::vector<KeyCode> releaseAfterPoll;
    std::array<bool, 3> mousePressedThisFrame{};
    std::array<bool, 3> mouseReleaseAfterPoll{};
    std::vector<Finger> fingers;
};

}  // namespace engine
