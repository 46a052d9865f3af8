/*
 * Answers game code's input questions by passing each one to the input state of the current
 * runtime. The state is looked up on each call and nothing is kept here, so a runtime must be
 * current.
 */
#include "engine/Input.h"

#include "engine/Runtime.h"

namespace engine {

static InputState& State() {
    return Runtime::Current().input();
}

bool Input::GetKey(KeyCode key) {
    return State().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return State().GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return State().GetKeyUp(key);
}
bool Input::GetButton(std::string_view name) {
    return State().GetButton(name);
}
bool Input::GetButtonDown(std::string_view name) {
    return State().GetButtonDown(name);
}
bool Input::GetButtonUp(std::string_view name) {
    return State().GetButtonUp(name);
}
float Input::GetAxis(std::string_view name) {
    return State().GetAxis(name);
}
glm::vec2 Input::mousePosition() {
    return State().mousePosition();
}
bool Input::GetMouseButton(int button) {
    return State().GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    return State().GetMouseButtonDown(button);
}
int Input::touchCount() {
    return State().touchCount();
}
// Returns a copy, so the result stays usable after the next BeginFrame. An index outside 0 to
// touchCount() - 1 throws std::out_of_range.
Touch Input::GetTouch(int index) {
    return State().GetTouch(index);
}

}  // namespace engine
