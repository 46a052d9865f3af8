/*
 * Collects SDL events into one running frame that Poll hands out and then prepares for the next
 * round. Handle is meant to take the events that arrived since the last Poll, in order, as they
 * change held keys, buttons, fingers and the pointer queue directly. Releases that follow a press
 * within the same frame are put aside and applied only after Poll has copied the frame. Held state
 * and the mouse position carry over between frames, while pointer events and scrolling start again
 * from nothing.
 */
#include "engine/platform/DeviceInput.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <glm/common.hpp>

namespace engine {

namespace {

// Callers must filter out KeyCode::None first; Press and Release both do, so the keys put aside
// for Poll are real ones too.
size_t Index(KeyCode key) {
    return static_cast<size_t>(key);
}

// SDL's buttons 1 left, 2 middle, 3 right; the runtime's 0 left, 1 right, 2 middle.
int RuntimeButton(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            // MouseButton ignores negative numbers, which keeps extra buttons from indexing past
            // the three-element arrays.
            return -1;
    }
}

}  // namespace

KeyCode DeviceInput::KeyFromScancode(int scancode) {
    // The range tests need both enumerations to list these keys in the same unbroken order: C lies
    // two after A in SDL, so it becomes KeyCode::A + 2.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) +
                                    (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
        // SDL places 0 after 9, outside the 1 to 9 range above, so it needs its own case.
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        // The keypad's Enter is reported as Return, so the game cannot tell the two apart.
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Back;
        default:
            return KeyCode::None;
    }
}

void DeviceInput::Press(KeyCode key) {
    if (key == KeyCode::None) return;
    frame.held[Index(key)] = true;
    pressedThisFrame.push_back(key);
    // Down, up, down inside one frame ends with the key held; without this, Poll would apply the
    // earlier release to a key that is still pressed.
    std::erase(releaseAfterPoll, key);
}

void DeviceInput::Release(KeyCode key) {
    if (key == KeyCode::None) return;
    // A tap inside one frame stays down for that frame so the game sees it.
    if (std::find(pressedThisFrame.begin(), pressedThisFrame.end(), key) != pressedThisFrame.end())
        releaseAfterPoll.push_back(key);
    else
        frame.held[Index(key)] = false;
}

// Follows the same rule as Press and Release, with one flag per button in place of the lists.
void DeviceInput::MouseButton(int button, bool down) {
    if (button < 0) return;
    const auto b = static_cast<size_t>(button);
    if (down) {
        frame.mouseHeld[b] = true;
        mousePressedThisFrame[b] = true;
        mouseReleaseAfterPoll[b] = false;
    } else if (mousePressedThisFrame[b]) {
        mouseReleaseAfterPoll[b] = true;
    } else {
        frame.mouseHeld[b] = false;
    }
}

void DeviceInput::AddPointerEvent(int id, PointerAction action, glm::vec2 position) {
    auto& events = frame.pointerEvents;
    // Moves in a row of the same pointer collapse into the last one.
    if (action == PointerAction::Move && !events.empty() && events.back().pointerId == id &&
        events.back().action == PointerAction::Move) {
        // Moves to x 10, 12 and 15 leave one event at 15. A Down or Up, or another pointer's
        // event, in between breaks the run, so the order of events survives.
        events.back().position = position;
        return;
    }
    events.push_back({id, action, position});
}

// Ended fingers are skipped because they stay in the list until Poll has reported them, and the
// same SDL id may land again meanwhile. The pointer is good only until the list next changes.
DeviceInput::Finger* DeviceInput::FindFinger(int64_t sdlId) {
    for (Finger& finger : fingers)
        if (finger.sdlId == sdlId && !finger.ended) return &finger;
    return nullptr;
}

// With fingers 0 and 2 in the list the answer is 1. An ended finger still occupies its number
// until Poll removes it, so two touches in one frame's report never share one.
int DeviceInput::FreeFingerId() const {
    for (int id = 0;; ++id) {
        const bool taken = std::any_of(fingers.begin(), fingers.end(),
                                       [id](const Finger& f) { return f.id == id; });
        if (!taken) return id;
    }
}

void DeviceInput::Handle(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    // At least 1 on each axis, so a window of size zero does not cause a division by zero.
    const glm::vec2 window = glm::max(glm::vec2(windowSize), glm::vec2(1));
    const glm::vec2 drawable = glm::vec2(drawableSize);
    // Window points, top left, to drawable pixels, bottom left.
    auto fromWindow = [&](int x, int y) {
        // With an 800 x 600 window on a 1600 x 1200 drawable, point (100, 50) becomes (200, 1099).
        // The extra 1 puts the window's top row on the last pixel row, 1199, rather than past it.
        const glm::vec2 scale = drawable / window;
        return glm::vec2(static_cast<float>(x) * scale.x,
                         drawable.y - 1 - static_cast<float>(y) * scale.y);
    };
    // SDL gives touches as fractions of the window from the top left, so only the drawable size
    // matters: (0.25, 0.25) on 1600 x 1200 becomes (400, 900).
    auto fromTouch = [&](float x, float y) {
        return glm::vec2(x * drawable.x, (1 - y) * drawable.y);
    };

    switch (event.type) {
        case SDL_KEYDOWN:
            // Auto-repeat must not count as a new press: it would mark the key as pressed this
            // frame and hold back a genuine release.
            if (!event.key.repeat) Press(KeyFromScancode(event.key.keysym.scancode));
            break;
        case SDL_KEYUP:
            Release(KeyFromScancode(event.key.keysym.scancode));
            break;
        case SDL_MOUSEMOTION:
            // Touches also arrive as a pretend mouse; they are handled as touches only.
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            frame.mousePosition = fromWindow(event.motion.x, event.motion.y);
            AddPointerEvent(-1, PointerAction::Move, frame.mousePosition);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            frame.mousePosition = fromWindow(event.button.x, event.button.y);
            const int button = RuntimeButton(event.button.button);
            MouseButton(button, down);
            // Only the left button acts as a pointer; the other two show up in the held buttons
            // alone.
            if (button == 0)
                AddPointerEvent(-1, down ? PointerAction::Down : PointerAction::Up,
                                frame.mousePosition);
            break;
        }
        case SDL_MOUSEWHEEL:
            // Several wheel events between two polls add up, fractions included.
            frame.scrollDelta += event.wheel.preciseY;
            break;
        case SDL_FINGERDOWN: {
            Finger finger;
            finger.sdlId = event.tfinger.fingerId;
            finger.id = FreeFingerId();
            // Both positions start equal, so a new finger's first delta covers only movement after
            // it landed.
            finger.position = finger.positionAtPoll = fromTouch(event.tfinger.x, event.tfinger.y);
            fingers.push_back(finger);
            AddPointerEvent(finger.id, PointerAction::Down, finger.position);
            break;
        }
        case SDL_FINGERMOTION:
            if (Finger* finger = FindFinger(event.tfinger.fingerId)) {
                finger->position = fromTouch(event.tfinger.x, event.tfinger.y);
                finger->moved = true;
                AddPointerEvent(finger->id, PointerAction::Move, finger->position);
            }
            break;
        case SDL_FINGERUP:
            if (Finger* finger = FindFinger(event.tfinger.fingerId)) {
                finger->position = fromTouch(event.tfinger.x, event.tfinger.y);
                // Marked rather than removed, since Poll still has to report the end.
                finger->ended = true;
                AddPointerEvent(finger->id, PointerAction::Up, finger->position);
            }
            break;
        default:
            break;
    }
}

InputFrame DeviceInput::Poll() {
    frame.touches.clear();
    for (const Finger& finger : fingers) {
        Touch touch;
        touch.fingerId = finger.id;
        touch.position = finger.position;
        // Measured from the previous Poll, not from the last event, so several motions in one
        // frame give their total.
        touch.deltaPosition = finger.position - finger.positionAtPoll;
        // The order matters: a finger that lands and lifts within one frame reports Began now and
        // Ended at the next Poll, so neither phase is lost.
        touch.phase = finger.began   ? TouchPhase::Began
                      : finger.ended ? TouchPhase::Ended
                      : finger.moved ? TouchPhase::Moved
                                     : TouchPhase::Stationary;
        frame.touches.push_back(touch);
    }
    // Copied before the clean-up below, so the caller still sees taps, pointer events and
    // scrolling that are about to be cleared.
    InputFrame result = frame;

    // Prepare the next frame: report ended fingers once, apply the releases held back.
    std::erase_if(fingers, [](const Finger& f) { return f.ended && !f.began; });
    for (Finger& finger : fingers) {
        // Clearing this lets a finger that has already lifted show as Ended next time, after which
        // it is dropped.
        finger.began = false;
        finger.moved = false;
        finger.positionAtPoll = finger.position;
    }
    // The tapped keys were still held in the copy above, so they go up from the next frame on.
    for (const KeyCode key : releaseAfterPoll) frame.held[Index(key)] = false;
    releaseAfterPoll.clear();
    pressedThisFrame.clear();
    for (size_t b = 0; b < 3; ++b) {
        if (mouseReleaseAfterPoll[b]) frame.mouseHeld[b] = false;
        mouseReleaseAfterPoll[b] = false;
        mousePressedThisFrame[b] = false;
    }
    frame.pointerEvents.clear();
    frame.scrollDelta = 0;
    return result;
}

// Presses and held-back releases are forgotten as well, so a key tapped earlier in the same frame
// is no longer reported as held. Fingers and queued pointer events stay as they are.
void DeviceInput::ReleaseAll() {
    frame.held.fill(false);
    frame.mouseHeld.fill(false);
    pressedThisFrame.clear();
    releaseAfterPoll.clear();
    mousePressedThisFrame.fill(false);
    mouseReleaseAfterPoll.fill(false);
}

}  // namespace engine
