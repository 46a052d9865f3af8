/*
 * Declares static input queries that need no runtime or state object at the call, for use while a
 * runtime is current.
 */
#pragma once

#include <glm/vec2.hpp>
#include <string_view>

#include "engine/InputState.h"

namespace engine {

// Game-facing shorthands over the running runtime's input.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static float GetAxis(std::string_view name);
    static glm::vec2 mousePosition();
    // Buttons run from 0 to 2; another number reads as not pressed.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static int touchCount();
    static Touch GetTouch(int index);
};

}  // namespace engine
