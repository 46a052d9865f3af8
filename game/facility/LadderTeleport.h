#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/Component.h"
#include "engine/Object.h"

class PlayerJoystickController;
class PlayerCharacterController;

// A ladder the player does not climb: while the player stands in its trigger zone the
// on-screen ladder button shows, and the button (or E) fades the screen to black, puts the
// player at the ladder's destination and fades back in. Using any ladder also switches on the
// final scene's `mosteroff`.
class LadderTeleport : public engine::Component {
    FACILITY_COMPONENT(LadderTeleport, engine::Component)

public:
    glm::vec3 TeleportToPosition{0.0f};  // world position the player is put at

    // Starts the fade and the move when the player is in this ladder's zone; otherwise does
    // nothing, so a click meant for another ladder or a stray E is harmless.
    void Teleport();

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The fraction of the way to the target colour a fade closes in a frame of `deltaTime`
    // scaled seconds.
    static float FadeStep(float deltaTime);
    // Colours closer than this (squared distance over the four channels) count as equal.
    static bool SameColor(const glm::vec4& a, const glm::vec4& b);

private:
    // Finds the player and joins the shared ladder button.
    void Start() override;
    // E pressed this frame.
    void Update() override;
    // Fade out, move with the character controller off for one fixed step, fade in.
    engine::Routine TeleportRoutine();
    // One frame of a fade: true when the black screen already shows `target` (or there is
    // none), otherwise moves its colour a step closer and answers false.
    bool Faded(const glm::vec4& target) const;
    void ShowLadderButton(bool show) const;

    engine::Ref<PlayerJoystickController> playerJoystickController;
    engine::Ref<PlayerCharacterController> playerCharacterController;
    bool isAvailable = false;
};
