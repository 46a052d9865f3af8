/*
 * Holds the raw move, drag and crouch values and converts them on request into what
 * PlayerCharacterController uses. Apart from the crouch request, which is cleared when read, the
 * getters change nothing.
 */
#include "kit/PlayerInputHandler.h"

#include <glm/geometric.hpp>

#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Register.h"

void PlayerInputHandler::Reflect(engine::Reflector<PlayerInputHandler>& r) {
    r.Field("LookSensitivity", &PlayerInputHandler::LookSensitivity)
        .Field("WebglLookSensitivityMultiplier",
               &PlayerInputHandler::WebglLookSensitivityMultiplier)
        .Field("TriggerAxisThreshold", &PlayerInputHandler::TriggerAxisThreshold)
        .Field("InvertYAxis", &PlayerInputHandler::InvertYAxis)
        .Field("InvertXAxis", &PlayerInputHandler::InvertXAxis)
        .Field("MoveAxis", &PlayerInputHandler::MoveAxis)
        .Field("LookAxis", &PlayerInputHandler::LookAxis)
        .Field("IsCrouching", &PlayerInputHandler::IsCrouching);
}

void PlayerInputHandler::Awake() {
    // Replaces a value set in content too. The pause menu writes this key when it closes.
    LookSensitivity = engine::PlayerPrefs::GetFloat(kSensitivityKey, kDefaultSensitivity);
}

glm::vec3 PlayerInputHandler::GetMoveInput() const {
    glm::vec3 move(MoveAxis.x, 0.0f, MoveAxis.y);
    const float length = glm::length(move);
    // A full diagonal (1, 1) has length 1.41 and becomes (0.71, 0.71), so diagonals are no faster;
    // (0.3, 0.4) stays at 0.5 for slow walking. A zero vector is not divided.
    if (length > 1.0f) move /= length;
    return move;
}

float PlayerInputHandler::GetLookInputsHorizontal() const {
    return LookAxis.x * LookSensitivity * 0.01f;
}

float PlayerInputHandler::GetLookInputsVertical() const {
    // The sign flips here: 10 pixels upward at sensitivity 0.2 give -0.02.
    return LookAxis.y * LookSensitivity * -0.01f;
}

bool PlayerInputHandler::GetCrouchInputDownMobile() {
    if (!IsCrouching) return false;
    // A second call in the same frame answers false, so only one caller can act on a request.
    IsCrouching = false;
    return true;
}

bool PlayerInputHandler::GetJumpInputDown() const {
    return engine::Input::GetButtonDown("Jump");
}

bool PlayerInputHandler::GetSprintInputHeld() const {
    return engine::Input::GetKey(engine::KeyCode::LeftShift);
}

FACILITY_REGISTER(PlayerInputHandler)
