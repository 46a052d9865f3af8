#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"

// The player's inputs as the character controller reads them. On the phone the mobile controls
// write MoveAxis, LookAxis and IsCrouching each frame; jump and sprint come from the keyboard.
class PlayerInputHandler : public engine::Component {
    FACILITY_COMPONENT(PlayerInputHandler, engine::Component)

public:
    // The preference the pause menu stores the look sensitivity under.
    static constexpr const char* kSensitivityKey = "sensitivity";
    static constexpr float kDefaultSensitivity = 0.2f;

    float LookSensitivity = 1.0f;  // replaced on creation by the stored preference
    float WebglLookSensitivityMultiplier = 0.25f;
    float TriggerAxisThreshold = 0.4f;
    bool InvertYAxis = false;
    bool InvertXAxis = false;
    glm::vec2 MoveAxis{0.0f};  // x sideways, y forward, each in [-1, 1]
    glm::vec2 LookAxis{0.0f};  // screen pixels dragged since the previous frame
    bool IsCrouching = false;  // one-shot request to toggle the stance

    bool CanProcessInput() const { return true; }
    // (MoveAxis.x, 0, MoveAxis.y), shortened to length 1 if longer.
    glm::vec3 GetMoveInput() const;
    // This frame's turn in units of the controller's RotationSpeed: the drag in pixels times
    // LookSensitivity / 100, not scaled by the frame time. A drag to the right is positive.
    float GetLookInputsHorizontal() const;
    // The same for the pitch; a drag upward is negative (the camera looks up).
    float GetLookInputsVertical() const;
    // Answers a pending crouch request once, clearing it.
    bool GetCrouchInputDownMobile();
    bool GetJumpInputDown() const;
    bool GetSprintInputHeld() const;

private:
    void Awake() override;
};
