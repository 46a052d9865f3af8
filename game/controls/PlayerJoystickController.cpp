/*
 * Each frame copies the movement and the touch drag into the kit's input handler, while the
 * buttons act through the reflected methods. Start looks up the handler and the pause menu, and
 * the methods that use them test for null first. The touch field runs at order -1001 and this
 * component at -1000, so the drag copied here is the current frame's.
 */
#include "game/controls/PlayerJoystickController.h"

#include <string>

#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "game/controls/FixedTouchField.h"
#include "game/persistence/Saves.h"
#include "kit/InGameMenuManager.h"
#include "kit/PlayerInputHandler.h"

engine::Ref<PlayerJoystickController> PlayerJoystickController::instance;

void PlayerJoystickController::Reflect(engine::Reflector<PlayerJoystickController>& r) {
    r.Field("fixedJoystick", &PlayerJoystickController::fixedJoystick)
        .Field("touchField", &PlayerJoystickController::touchField)
        .Field("isCrouch", &PlayerJoystickController::isCrouch)
        .Field("CrouchStandingSprite", &PlayerJoystickController::CrouchStandingSprite)
        .Field("CrouchSittingSprite", &PlayerJoystickController::CrouchSittingSprite)
        .Field("CrouchButtonImage", &PlayerJoystickController::CrouchButtonImage)
        .Field("LadderButton", &PlayerJoystickController::LadderButton)
        .Field("BlackScreen", &PlayerJoystickController::BlackScreen)
        .Field("FPS", &PlayerJoystickController::FPS)
        .Method("SetCrouchingState", &PlayerJoystickController::SetCrouchingState)
        .Method("SetActivePauseMenu", &PlayerJoystickController::SetActivePauseMenu)
        .Method("HomeButton", &PlayerJoystickController::HomeButton)
        .Method("Quit", &PlayerJoystickController::Quit)
        .ExecutionOrder(kExecutionOrder);
}

void PlayerJoystickController::Awake() {
    instance = this;
    // The time scale is global, so a scene entered from a paused game would otherwise start
    // frozen.
    engine::Time::SetTimeScale(1.0f);
}

void PlayerJoystickController::Start() {
    playerInputHandler = GetComponent<PlayerInputHandler>();
    inGameMenuManager = engine::FindObjectOfType<InGameMenuManager>();
    // Only a warning, because the crouch picture and the frame counter work without the handler.
    if (!playerInputHandler)
        engine::Log::Warning("PlayerJoystickController on \"" + gameObject().Path() +
                             "\": no PlayerInputHandler on the object; the controls drive nothing");
    if (!Saves::Instanse) {
        engine::Log::Error("PlayerJoystickController on \"" + gameObject().Path() +
                           "\": no Saves in the scene; the saved game is not loaded");
        return;
    }
    Saves::Instanse->Load();
}

void PlayerJoystickController::Update() {
    // On release: holding F does nothing until it is let go.
    if (engine::Input::GetKeyUp(engine::KeyCode::F)) SetCrouchingState();
    if (playerInputHandler) {
        glm::vec2 move(0.0f);
        // A stick at (0, 0.3) shuts the keys out of both axes; only an exact (0, 0) hands over to
        // them.
        if (fixedJoystick) move = {fixedJoystick->Horizontal(), fixedJoystick->Vertical()};
        // On a desktop the keys walk while the on-screen stick is left alone.
        if (move == glm::vec2(0.0f))
            move = {engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")};
        playerInputHandler->MoveAxis = move;
        // Without a touch field LookAxis is left untouched rather than zeroed.
        if (touchField) playerInputHandler->LookAxis = touchField->TouchDist;
    }
    if (FPS) {
        // Real frame time, so the counter keeps running while the game is paused. A frame of
        // no measurable length leaves the last figure.
        const float frameTime = engine::Time::unscaledDeltaTime();
        if (frameTime > 0.0f) FPS->text = std::to_string(FramesPerSecond(frameTime));
    }
}

int PlayerJoystickController::FramesPerSecond(float unscaledFrameTime) {
    const float rate = 1.0f / unscaledFrameTime;
    // Converting a float beyond the range of int is undefined, so the rate is capped below that
    // limit. A frame of 0.016 s gives 62.5, shown as 62; one of 1e-10 s would give 1e10 and is cut
    // to 1000000000.
    constexpr float kMax = 1e9f;
    return static_cast<int>(rate < kMax ? rate : kMax);
}

void PlayerJoystickController::SetCrouchingState() {
    // FakeTarget reads this flag, so switching it off also ends a decoy.
    isCrouch = !isCrouch;
    if (CrouchButtonImage)
        CrouchButtonImage->sprite = isCrouch ? CrouchSittingSprite : CrouchStandingSprite;
    // Flipped from its own value rather than copied from isCrouch, so the two may differ; two
    // presses before the kit reads it cancel out.
    if (playerInputHandler) playerInputHandler->IsCrouching = !playerInputHandler->IsCrouching;
}

void PlayerJoystickController::SetActivePauseMenu() {
    if (!inGameMenuManager) {
        engine::Log::Warning("PlayerJoystickController on \"" + gameObject().Path() +
                             "\": no InGameMenuManager in the scene; no pause menu to open");
        return;
    }
    // Asks the menu object itself instead of keeping a flag here, so the toggle stays right when
    // something else opens or closes the menu. A missing MenuRoot counts as closed, and the call
    // then asks for opening.
    const bool menuOpen = inGameMenuManager->MenuRoot && inGameMenuManager->MenuRoot->activeSelf();
    inGameMenuManager->SetPauseMenuActivation(!menuOpen);
}

void PlayerJoystickController::HomeButton() {
    engine::SceneManager::LoadScene("Menu");
}

void PlayerJoystickController::Quit() {
    engine::Application::Quit();
}

FACILITY_REGISTER(PlayerJoystickController)
