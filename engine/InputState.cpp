/*
 * Tells whether keys, named buttons, axes and mouse buttons are held or have just changed, by
 * comparing two snapshots. BeginFrame moves the last snapshot to previous and stores the new one;
 * a press or release is a difference between the two. Named buttons go through a table to the
 * per-key tests in the header, and "Fire1" also reads mouse button 0. The name functions translate
 * between key codes and text.
 */
#include "engine/InputState.h"

#include <initializer_list>
#include <iterator>

namespace engine {
namespace {

struct ButtonKeys {
    std::string_view name;
    std::initializer_list<KeyCode> keys;
};

const ButtonKeys kButtons[] = {
    {"Pause Menu", {KeyCode::Escape}},
    {"Cancel", {KeyCode::Escape, KeyCode::Back}},
    {"Submit", {KeyCode::Return}},
    {"Fire1", {KeyCode::LeftControl}},
    // No key: Space is taken by a desktop testing key, and the phone has no jump button.
    {"Jump", {}},
};

// Indexed by the key code's number, so the order must follow the enum: Alpha0 is 27, after None
// and 26 letters.
const char* const kKeyNames[] = {"None",      "A",          "B",           "C",
                                 "D",         "E",          "F",           "G",
                                 "H",         "I",          "J",           "K",
                                 "L",         "M",          "N",           "O",
                                 "P",         "Q",          "R",           "S",
                                 "T",         "U",          "V",           "W",
                                 "X",         "Y",          "Z",           "Alpha0",
                                 "Alpha1",    "Alpha2",     "Alpha3",      "Alpha4",
                                 "Alpha5",    "Alpha6",     "Alpha7",      "Alpha8",
                                 "Alpha9",    "Space",      "Return",      "Escape",
                                 "Backspace", "Tab",        "LeftControl", "RightControl",
                                 "LeftShift", "RightShift", "LeftAlt",     "RightAlt",
                                 "UpArrow",   "DownArrow",  "LeftArrow",   "RightArrow",
                                 "F1",        "F2",         "F3",          "F4",
                                 "F5",        "F6",         "F7",          "F8",
                                 "F9",        "F10",        "F11",         "F12",
                                 "Back"};
// Catches a missing or extra name, but two swapped names would still compile.
static_assert(std::size(kKeyNames) == static_cast<size_t>(KeyCode::Count));

}  // namespace

// The match is exact, including case. The search starts at 1, so "None" gives nullopt like an
// unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
    return std::nullopt;
}

// A negative code turns into a huge index, so it falls back to "None" as Count does.
const char* KeyCodeName(KeyCode key) {
    const auto index = static_cast<size_t>(key);
    return index < std::size(kKeyNames) ? kKeyNames[index] : "None";
}

void InputState::BeginFrame(const InputFrame& frame) {
    // The old frame must be saved before it is overwritten. A second call with the same frame
    // would make both snapshots equal and hide this frame's presses and releases.
    previous = std::move(current);
    current = frame;
}

// Keys are tested one by one, so with Escape held, pressing Back still makes "Cancel" go down.
template <typename Test>
bool InputState::AnyKeyOf(std::string_view button, Test test) const {
    for (const ButtonKeys& b : kButtons) {
        if (b.name != button) continue;
        for (KeyCode key : b.keys)
            if (test(key)) return true;
        return false;
    }
    return false;
}

bool InputState::GetButton(std::string_view name) const {
    if (name == "Fire1" && GetMouseButton(0)) return true;
    return AnyKeyOf(name, [this](KeyCode k) { return GetKey(k); });
}
bool InputState::GetButtonDown(std::string_view name) const {
    if (name == "Fire1" && GetMouseButtonDown(0)) return true;
    return AnyKeyOf(name, [this](KeyCode k) { return GetKeyDown(k); });
}
bool InputState::GetButtonUp(std::string_view name) const {
    if (name == "Fire1" && GetMouseButtonUp(0)) return true;
    return AnyKeyOf(name, [this](KeyCode k) { return GetKeyUp(k); });
}

// Each direction counts once: A with LeftArrow gives -1, not -2, and A with D cancels out to 0.
float InputState::GetAxis(std::string_view name) const {
    auto axis = [this](KeyCode negA, KeyCode negB, KeyCode posA, KeyCode posB) {
        float value = 0;
        if (GetKey(negA) || GetKey(negB)) value -= 1;
        if (GetKey(posA) || GetKey(posB)) value += 1;
        return value;
    };
    if (name == "Horizontal")
        return axis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
    if (name == "Vertical")
        return axis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
    return 0;
}

// The range check comes first because mouseHeld has three entries and operator[] does not check.
bool InputState::GetMouseButton(int button) const {
    return button >= 0 && button < 3 && current.mouseHeld[static_cast<size_t>(button)];
}
bool InputState::GetMouseButtonDown(int button) const {
    return button >= 0 && button < 3 && current.mouseHeld[static_cast<size_t>(button)] &&
           !previous.mouseHeld[static_cast<size_t>(button)];
}
bool InputState::GetMouseButtonUp(int button) const {
    return button >= 0 && button < 3 && !current.mouseHeld[static_cast<size_t>(button)] &&
           previous.mouseHeld[static_cast<size_t>(button)];
}

}  // namespace engine
