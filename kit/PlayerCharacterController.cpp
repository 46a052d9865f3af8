/*
 * Moves the first-person player once per frame: Update checks the fall limit, handles a crouch
 * request, eases the capsule towards its target height and then turns, accelerates and moves the
 * body. characterVelocity carries the speed from frame to frame, and the mover's result corrects
 * its vertical part. SetCrouchingState only picks the stance and the target height, and
 * UpdateCharacterHeight carries them out over the following frames. Death arrives through the
 * Health component's OnDie event, which Start subscribes to.
 */
#include "kit/PlayerCharacterController.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "kit/GameFlowManager.h"
#include "kit/Health.h"
#include "kit/PlayerInputHandler.h"

void PlayerCharacterController::Reflect(engine::Reflector<PlayerCharacterController>& r) {
    using C = PlayerCharacterController;
    r.Field("PlayerCamera", &C::PlayerCamera)
        .Field("GravityDownForce", &C::GravityDownForce)
        .Field("MaxSpeedOnGround", &C::MaxSpeedOnGround)
        .Field("MovementSharpnessOnGround", &C::MovementSharpnessOnGround)
        .Field("MaxSpeedCrouchedRatio", &C::MaxSpeedCrouchedRatio)
        .Field("MaxSpeedInAir", &C::MaxSpeedInAir)
        .Field("AccelerationSpeedInAir", &C::AccelerationSpeedInAir)
        .Field("SprintSpeedModifier", &C::SprintSpeedModifier)
        .Field("KillHeight", &C::KillHeight)
        .Field("RotationSpeed", &C::RotationSpeed)
        .Field("AimingRotationMultiplier", &C::AimingRotationMultiplier)
        .Field("JumpForce", &C::JumpForce)
        .Field("CameraHeightRatio", &C::CameraHeightRatio)
        .Field("CapsuleHeightStanding", &C::CapsuleHeightStanding)
        .Field("CapsuleHeightCrouching", &C::CapsuleHeightCrouching)
        .Field("CrouchingSharpness", &C::CrouchingSharpness)
        .Field("FootstepAudioSource", &C::FootstepAudioSource)
        .Field("FootstepSfx", &C::FootstepSfx)
        .Field("FootstepSfxFrequency", &C::FootstepSfxFrequency)
        .Requires<engine::CharacterController>()
        .Requires<PlayerInputHandler>()
        .Requires<Health>();
}

void PlayerCharacterController::Start() {
    m_Controller = GetComponent<engine::CharacterController>();
    m_InputHandler = GetComponent<PlayerInputHandler>();
    m_Health = GetComponent<Health>();
    if (m_Health) {
        const engine::Ref<PlayerCharacterController> self(this);
        m_Health->OnDie.Add([self] {
            if (self) self->OnDie();
        });
    }
    // Obstructions are ignored, so this cannot fail, and it replaces the default target height
    // with the configured one. The forced update then applies it without easing.
    SetCrouchingState(false, true);
    UpdateCharacterHeight(true);
}

bool PlayerCharacterController::IsGrounded() const {
    return m_Controller && m_Controller->isGrounded();
}

void PlayerCharacterController::Update() {
    // The m_IsDead test keeps a body that goes on falling from being killed again each frame.
    if (!m_IsDead && transform().position().y < KillHeight && m_Health) m_Health->Kill();

    // Reading the request clears it, so a request to stand up under a low ceiling is used up even
    // though the stance stays crouched.
    if (m_InputHandler && m_InputHandler->GetCrouchInputDownMobile())
        SetCrouchingState(!m_IsCrouching, false);

    // Before the movement, so the capsule is moved at the height it has in this frame.
    UpdateCharacterHeight(false);
    HandleCharacterMovement();
}

void PlayerCharacterController::HandleCharacterMovement() {
    if (!m_InputHandler) return;
    const PlayerInputHandler& input = *m_InputHandler;
    // Aiming belongs to the kit's weapons, which this game does not carry: never aimed.
    const float multiplier = 1.0f;

    // The body takes the yaw and the camera only the pitch, so walking stays level while looking
    // up or down. A drag of 10 pixels at sensitivity 0.2 gives 0.02, which at RotationSpeed 200
    // turns 4 degrees. The frame time is left out because the drag is already an amount per frame.
    transform().Rotate(
        glm::vec3(0.0f, input.GetLookInputsHorizontal() * RotationSpeed * multiplier, 0.0f));
    m_CameraVerticalAngle += input.GetLookInputsVertical() * RotationSpeed * multiplier;
    m_CameraVerticalAngle = std::clamp(m_CameraVerticalAngle, -kMaxPitch, kMaxPitch);
    if (PlayerCamera) PlayerCamera->SetLocalEulerAngles(glm::vec3(m_CameraVerticalAngle, 0, 0));

    const float dt = engine::Time::deltaTime();
    bool isSprinting = input.GetSprintInputHeld();
    // Sprinting needs the standing stance: if there is no room to stand up, the player keeps
    // crouching at the normal speed modifier.
    if (isSprinting) isSprinting = SetCrouchingState(false, false);
    const float speedModifier = isSprinting ? SprintSpeedModifier : 1.0f;
    // Taken after the turn above, so the walk follows this frame's heading.
    const glm::vec3 worldMove = transform().TransformDirection(input.GetMoveInput());

    if (IsGrounded()) {
        glm::vec3 target = worldMove * MaxSpeedOnGround * speedModifier;
        if (m_IsCrouching) target *= MaxSpeedCrouchedRatio;
        // Closes a fixed share of the gap each frame: with sharpness 15 and a frame of 0.02 s the
        // share is 0.3, so from rest towards 10 the speed goes 3, then 5.1. The clamp keeps a long
        // frame from overshooting the target.
        characterVelocity = glm::mix(characterVelocity, target,
                                     std::clamp(MovementSharpnessOnGround * dt, 0.0f, 1.0f));
        // Drops the downward speed that gravity left over from the previous frame; a jump then
        // sets its own value.
        characterVelocity.y = 0;
        if (input.GetJumpInputDown() && SetCrouchingState(false, false))
            characterVelocity.y = JumpForce;
        PlayFootsteps(dt);
    } else {
        // In the air input adds to the velocity instead of replacing it, so momentum is kept
        // without input. Only the horizontal part is capped, which leaves jumping and falling
        // speeds alone.
        characterVelocity += worldMove * AccelerationSpeedInAir * dt;
        const float verticalVelocity = characterVelocity.y;
        glm::vec3 horizontal(characterVelocity.x, 0.0f, characterVelocity.z);
        const float maxHorizontal = MaxSpeedInAir * speedModifier;
        if (glm::length(horizontal) > maxHorizontal)
            horizontal = glm::normalize(horizontal) * maxHorizontal;
        characterVelocity = horizontal + glm::vec3(0.0f, verticalVelocity, 0.0f);
    }
    // Gravity every frame, so a grounded capsule keeps pressing on the ground it stands on.
    characterVelocity.y -= GravityDownForce * dt;

    if (!m_Controller) return;
    m_Controller->Move(characterVelocity * dt);
    // What the mover achieved, compared with what was asked: rising at less than half the
    // requested speed counts as hitting a ceiling. Asked for 8.6, a result below 4.3 ends the
    // climb.
    const glm::vec3 moved = m_Controller->velocity();
    // Ground and ceilings stop the vertical speed.
    if ((m_Controller->isGrounded() && characterVelocity.y < 0) ||
        (characterVelocity.y > 0 && moved.y < characterVelocity.y * 0.5f))
        characterVelocity.y = 0;
}

void PlayerCharacterController::PlayFootsteps(float dt) {
    // The frequency test is written as a negation so that NaN is refused along with zero and
    // negative values before the division.
    if (!FootstepSfx || !FootstepAudioSource || !(FootstepSfxFrequency > 0)) return;
    // Tested before this frame's distance is added, so the sound comes on the next grounded frame
    // after the step length is reached. Time in the air leaves the counter as it is.
    if (m_FootstepDistanceCounter >= 1.0f / FootstepSfxFrequency) {
        m_FootstepDistanceCounter = 0.0f;
        FootstepAudioSource->PlayOneShot(FootstepSfx);
    }
    m_FootstepDistanceCounter +=
        glm::length(glm::vec3(characterVelocity.x, 0.0f, characterVelocity.z)) * dt;
}

bool PlayerCharacterController::SetCrouchingState(bool crouched, bool ignoreObstructions) {
    if (crouched) {
        m_TargetCharacterHeight = CapsuleHeightCrouching;
    } else {
        // Tests a standing capsule whose bottom is at the object's origin. On an overlap it
        // returns before anything is changed, so stance and target height still agree.
        if (!ignoreObstructions && m_Controller &&
            m_Controller->WouldOverlap(CapsuleHeightStanding,
                                       glm::vec3(0.0f, CapsuleHeightStanding * 0.5f, 0.0f)))
            return false;
        m_TargetCharacterHeight = CapsuleHeightStanding;
    }
    m_IsCrouching = crouched;
    return true;
}

void PlayerCharacterController::UpdateCharacterHeight(bool force) {
    if (!m_Controller) return;
    engine::CharacterController& controller = *m_Controller;
    if (force) {
        controller.height = m_TargetCharacterHeight;
    } else if (controller.height != m_TargetCharacterHeight) {
        const float t = std::clamp(CrouchingSharpness * engine::Time::deltaTime(), 0.0f, 1.0f);
        controller.height = glm::mix(controller.height, m_TargetCharacterHeight, t);
    }
    // Half the height keeps the capsule's bottom at the object's origin while it shrinks or grows.
    // At 1.8 the centre is at 0.9 and the camera at 1.62; at 0.9 they are at 0.45 and 0.81.
    controller.center = glm::vec3(0.0f, controller.height * 0.5f, 0.0f);
    if (PlayerCamera)
        PlayerCamera->SetLocalPosition(
            glm::vec3(0.0f, controller.height * CameraHeightRatio, 0.0f));
}

void PlayerCharacterController::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("enemy")) return;
    // Looked up here: a monster may touch the player before this component has started.
    if (Health* health = GetComponent<Health>()) health->TakeDamage(kEnemyContactDamage, nullptr);
}

void PlayerCharacterController::OnDie() {
    // Set before the flow managers are told, so IsDead already answers true during their calls.
    m_IsDead = true;
    for (GameFlowManager* flow : engine::FindObjectsOfType<GameFlowManager>())
        flow->OnPlayerDeath();
}

FACILITY_REGISTER(PlayerCharacterController)
