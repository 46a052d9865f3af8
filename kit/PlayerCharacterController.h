#pragma once

#include <glm/vec3.hpp>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
class Transform;
class CharacterController;
class Collider;
}  // namespace engine

class PlayerInputHandler;
class Health;

// The first-person walker: turns the input handler's drag into turning and looking, its move
// axis into walking on the runtime's character mover, toggles crouching, applies gravity, kills
// the player below KillHeight, and loses health to monsters' bodies (colliders tagged "enemy").
class PlayerCharacterController : public engine::Component {
    FACILITY_COMPONENT(PlayerCharacterController, engine::Component)

public:
    static constexpr float kEnemyContactDamage = 50.0f;
    static constexpr float kMaxPitch = 89.0f;

    engine::Ref<engine::Transform> PlayerCamera;  // the camera object; pitches, rides the capsule
    float GravityDownForce = 20.0f;
    float MaxSpeedOnGround = 10.0f;
    float MovementSharpnessOnGround = 15.0f;
    float MaxSpeedCrouchedRatio = 0.5f;
    float MaxSpeedInAir = 10.0f;
    float AccelerationSpeedInAir = 25.0f;
    float SprintSpeedModifier = 2.0f;
    float KillHeight = -50.0f;
    float RotationSpeed = 200.0f;  // degrees per unit of look input
    float AimingRotationMultiplier = 0.4f;
    float JumpForce = 9.0f;
    float CameraHeightRatio = 0.9f;
    float CapsuleHeightStanding = 1.8f;
    float CapsuleHeightCrouching = 0.9f;
    float CrouchingSharpness = 10.0f;
    // A step sound every 1 / FootstepSfxFrequency metres walked on the ground: what the
    // enemies hear.
    engine::Ref<engine::AudioSource> FootstepAudioSource;
    std::shared_ptr<engine::AudioClip> FootstepSfx;
    float FootstepSfxFrequency = 1.0f;

    bool IsCrouching() const { return m_IsCrouching; }  // the actual stance
    bool IsDead() const { return m_IsDead; }
    bool IsGrounded() const;
    glm::vec3 CharacterVelocity() const { return characterVelocity; }
    float CameraVerticalAngle() const { return m_CameraVerticalAngle; }

    // Asks for a stance; standing up fails (and the stance stays crouched) when the standing
    // capsule would overlap something, unless obstructions are ignored.
    bool SetCrouchingState(bool crouched, bool ignoreObstructions);

    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Start() override;
    void Update() override;
    void UpdateCharacterHeight(bool force);
    void HandleCharacterMovement();
    void OnDie();
    void PlayFootsteps(float dt);

    engine::Ref<PlayerInputHandler> m_InputHandler;
    engine::Ref<Health> m_Health;
    engine::Ref<engine::CharacterController> m_Controller;
    glm::vec3 characterVelocity{0.0f};
    float m_CameraVerticalAngle = 0.0f;
    float m_TargetCharacterHeight = 1.8f;
    bool m_IsCrouching = false;
    bool m_IsDead = false;
    float m_FootstepDistanceCounter = 0.0f;
};
