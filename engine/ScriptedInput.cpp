/*
 * Collects scripted input in one lasting frame, which Poll hands out as a copy and then moves on
 * to what the next frame starts from. Held keys and the mouse position carry over, while pointer
 * events and scrolling last for a single Poll. The touch methods edit the touch list and also
 * queue a pointer event, so a finger shows up in both.
 */
#include "engine/ScriptedInput.h"

#include <algorithm>

namespace engine {

InputFrame ScriptedInput::Poll() {
    // Copied before the cleanup, so a tapped key is still held in this result and up in the next.
    InputFrame out = frame;
    // What was reported once moves on: taps are released, events consumed, touches settle.
    for (KeyCode key : releaseAfterNext) frame.held[Index(key)] = false;
    releaseAfterNext.clear();
    frame.pointerEvents.clear();
    frame.scrollDelta = 0;
    // Only the ended touch goes: a finger lifted and put down again in one frame stays down.
    std::erase_if(frame.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : frame.touches) {
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)
            t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    return out;
}

void ScriptedInput::Tap(KeyCode key) {
    frame.held[Index(key)] = true;
    releaseAfterNext.push_back(key);
}

void ScriptedInput::PointerDown(int id, glm::vec2 position) {
    frame.pointerEvents.push_back({id, PointerAction::Down, position});
    if (id == -1) frame.mousePosition = position;
}
void ScriptedInput::PointerMove(int id, glm::vec2 position) {
    frame.pointerEvents.push_back({id, PointerAction::Move, position});
    if (id == -1) frame.mousePosition = position;
}
void ScriptedInput::PointerUp(int id, glm::vec2 position) {
    frame.pointerEvents.push_back({id, PointerAction::Up, position});
    if (id == -1) frame.mousePosition = position;
}

void ScriptedInput::TouchBegin(int fingerId, glm::vec2 position) {
    frame.touches.push_back({fingerId, position, glm::vec2(0.0f), TouchPhase::Began});
    PointerDown(fingerId, position);
}

void ScriptedInput::TouchMove(int fingerId, glm::vec2 position) {
    for (Touch& t : frame.touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) {
            // Needs the old position, so it comes before the overwrite: a move from x 10 to 14
            // gives 4.
            t.deltaPosition = position - t.position;
            t.position = position;
            t.phase = TouchPhase::Moved;
        }
    PointerMove(fingerId, position);
}

void ScriptedInput::TouchEnd(int fingerId) {
    for (Touch& t : frame.touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) {
            t.phase = TouchPhase::Ended;
            t.deltaPosition = glm::vec2(0.0f);
            // The caller gives no position, so the last known one is used; an unknown finger
            // queues nothing.
            PointerUp(fingerId, t.position);
        }
}

}  // namespace engine
