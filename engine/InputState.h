#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// The runtime's key codes (devices map their keys onto these).
enum class KeyCode : int {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftControl,
    RightControl,
    LeftShift,
    RightShift,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Back,  // the phone's back button
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom left
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerAction { Down, Move, Up };

// A raw pointer event of this frame: the mouse is pointer -1, touches are their finger ids.
struct PointerEvent {
    int pointerId = -1;
    PointerAction action = PointerAction::Down;
    glm::vec2 position{0.0f};
};

// What a device (or a test) reports for one frame.
struct InputFrame {
    std::array<bool, static_cast<size_t>(KeyCode::Count)> held{};
    glm::vec2 mousePosition{0.0f};
    std::array<bool, 3> mouseHeld{};
    std::vector<Touch> touches;
    std::vector<PointerEvent> pointerEvents;
    float scrollDelta = 0;
};

// Keys, named buttons, axes, mouse and touches for the current frame. "Down" and "Up" are true
// only in the frame the change happened.
class InputState {
public:
    // Takes the device's view of this frame; called once at the start of each frame.
    void BeginFrame(const InputFrame& frame);

    bool GetKey(KeyCode key) const { return current.held[Index(key)]; }
    bool GetKeyDown(KeyCode key) const {
        return current.held[Index(key)] && !previous.held[Index(key)];
    }
    bool GetKeyUp(KeyCode key) const {
        return !current.held[Index(key)] && previous.held[Index(key)];
    }

    // "Pause Menu" (Escape), "Cancel" (Escape, Back), "Submit" (Return), "Fire1" (left Control,
    // left mouse), "Jump" (no key). Unknown names are false.
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    // "Horizontal" (A/D, arrows), "Vertical" (W/S, arrows): -1..1. Unknown names are 0.
    float GetAxis(std::string_view name) const;

    glm::vec2 mousePosition() const { return current.mousePosition; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    int touchCount() const { return static_cast<int>(current.touches.size()); }
    const Touch& GetTouch(int index) const { return current.touches.at(index); }
    const std::vector<Touch>& touches() const { return current.touches; }
    const std::vector<PointerEvent>& pointerEvents() const { return current.pointerEvents; }

private:
    static size_t Index(KeyCode key) { return static_cast<size_t>(key); }
    template <typename Test>
    bool AnyKeyOf(std::string_view button, Test test) const;

    InputFrame current;
    InputFrame previous;
};

// "E", "Space", "LeftControl", "F12", "UpArrow", "Alpha1", …: the names of the enum members.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode key);

// Where each frame's input comes from: a device, or a test's script.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual InputFrame Poll() = 0;
};

}  // namespace engine
