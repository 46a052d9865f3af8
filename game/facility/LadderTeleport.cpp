/*
 * Moves the player to a fixed position behind a fade to black. Start finds the player's controller
 * and hooks the shared ladder button; the trigger callbacks set isAvailable, which Teleport tests
 * whether the call comes from the button or from E. TeleportRoutine then darkens the screen over
 * several frames, moves the player and clears the screen again. It reaches screen, button and
 * player through the one PlayerJoystickController, so without it the routine ends at once.
 */
#include "game/facility/LadderTeleport.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/controls/PlayerJoystickController.h"
#include "game/story/final/FinalScene.h"
#include "kit/PlayerCharacterController.h"

namespace {

constexpr glm::vec4 kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

void LadderTeleport::Reflect(engine::Reflector<LadderTeleport>& r) {
    r.Field("TeleportToPosition", &LadderTeleport::TeleportToPosition)
        .Method("Teleport", &LadderTeleport::Teleport)
        .Requires<engine::BoxCollider>();
}

// The step grows with the frame time and is capped at the whole way: 0.02 s gives 0.2, and from
// 0.1 s on it is 1, which reaches the target in one frame.
float LadderTeleport::FadeStep(float deltaTime) {
    return std::clamp(deltaTime * 10.0f, 0.0f, 1.0f);
}

// A fade step usually closes only part of the gap, so the fade needs a tolerance to end: 1e-10
// squared is a distance of 0.00001. At 0.02 s a frame, a gap of 1 shrinks to 0.8 of itself each
// step and passes after about 52 steps.
bool LadderTeleport::SameColor(const glm::vec4& a, const glm::vec4& b) {
    const glm::vec4 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

void LadderTeleport::Start() {
    playerJoystickController = engine::FindObjectOfType<PlayerJoystickController>();
    if (!playerJoystickController) {
        engine::Log::Error("LadderTeleport on \"" + gameObject().Path() +
                           "\": no PlayerJoystickController in the scene; the ladder moves no one");
        return;
    }
    playerCharacterController = playerJoystickController->GetComponent<PlayerCharacterController>();
    const engine::Ref<engine::GameObject> button = playerJoystickController->LadderButton;
    engine::Button* click = button ? button->GetComponent<engine::Button>() : nullptr;
    if (!click) {
        engine::Log::Warning("LadderTeleport on \"" + gameObject().Path() +
                             "\": the ladder button has no Button; only E uses the ladder");
        return;
    }
    // Every ladder listens to the one button; only the one the player stands at acts.
    const engine::Ref<LadderTeleport> self = this;
    // This class does not remove the listener, so the listener tests its Ref: a click after the
    // ladder is gone does nothing.
    click->onClick.AddListener([self] {
        if (self) self->Teleport();
    });
}

void LadderTeleport::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::E)) Teleport();
}

void LadderTeleport::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    isAvailable = true;
    ShowLadderButton(true);
}

void LadderTeleport::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    isAvailable = false;
    ShowLadderButton(false);
}

void LadderTeleport::Teleport() {
    if (!isAvailable) return;
    StartCoroutine(TeleportRoutine());
    // Does not wait for the fade, and returning here does not stop the routine already started.
    if (!FinalScene::Instance || !FinalScene::Instance->mosteroff) {
        engine::Log::Warning("LadderTeleport on \"" + gameObject().Path() +
                             "\": no FinalScene.mosteroff to switch on");
        return;
    }
    FinalScene::Instance->mosteroff->SetActive(true);
}

void LadderTeleport::ShowLadderButton(bool show) const {
    if (playerJoystickController && playerJoystickController->LadderButton)
        playerJoystickController->LadderButton->SetActive(show);
}

bool LadderTeleport::Faded(const glm::vec4& target) const {
    engine::Image* screen =
        playerJoystickController ? playerJoystickController->BlackScreen.get() : nullptr;
    // No screen counts as faded, which ends the routine's loops at once.
    if (!screen || SameColor(screen->color, target)) return true;
    screen->color = glm::mix(screen->color, target, FadeStep(engine::Time::deltaTime()));
    return false;
}

// The first fade step runs inside Teleport, so an already black screen moves the player in
// the same frame.
engine::Routine LadderTeleport::TeleportRoutine() {
    if (!playerJoystickController) co_return;
    if (!playerJoystickController->BlackScreen)
        engine::Log::Warning("LadderTeleport on \"" + gameObject().Path() +
                             "\": no black screen; the player moves without a fade");
    while (!Faded(kOpaqueBlack)) co_await engine::WaitForNextFrame{};
    // The Refs are tested again because the player may have gone during the fade. The controller
    // stays off from before the move until a fixed step has passed.
    if (playerCharacterController) playerCharacterController->SetEnabled(false);
    if (playerJoystickController)
        playerJoystickController->transform().SetPosition(TeleportToPosition);
    // Cleared here without waiting for OnTriggerExit, so a further E or click does nothing until
    // the zone is entered again.
    isAvailable = false;
    ShowLadderButton(false);
    co_await engine::WaitForFixedUpdate{};
    if (playerCharacterController) playerCharacterController->SetEnabled(true);
    while (!Faded(kClear)) co_await engine::WaitForNextFrame{};
}

FACILITY_REGISTER(LadderTeleport)
