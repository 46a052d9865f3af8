#pragma once

#include <vector>

#include "engine/Input.h"

namespace engine {

// Input a test or a script file gives: keys held or tapped, pointer presses and touches, delivered
// frame by frame exactly as a device would report them.
class ScriptedInput : public InputSource {
public:
    InputFrame Poll() override;

    void Hold(KeyCode key) { frame.held[Index(key)] = true; }
    void Release(KeyCode key) { frame.held[Index(key)] = false; }
    // Down in the next frame, up in the one after.
    void Tap(KeyCode key);
    void SetMouse(glm::vec2 position) { frame.mousePosition = position; }
    void MouseButton(int button, bool held) {
        frame.mouseHeld.at(static_cast<size_t>(button)) = held;
    }

    // Raw pointer events for the next frame (the mouse is -1).
    void PointerDown(int id, glm::vec2 position);
    void PointerMove(int id, glm::vec2 position);
    void PointerUp(int id, glm::vec2 position);

    // Touches: Began in the next frame, Moved/Stationary after, Ended for one frame, then gone.
    // A finger lifted and put down again before one frame is both: the old touch ends, the new
    // one begins.
    void TouchBegin(int fingerId, glm::vec2 position);
    void TouchMove(int fingerId, glm::vec2 position);
    void TouchEnd(int fingerId);

private:
    static size_t Index(KeyCode key) { return static_cast<size_t>(key); }
    InputFrame frame;
    std::vector<KeyCode> releaseAfterNext;
    std::vector<int> movedFingers;
};

}  // namespace engine
