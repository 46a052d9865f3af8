#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Image;
class Joystick;
class Sprite;
class Text;
}  // namespace engine

class FixedTouchField;
class InGameMenuManager;
class PlayerInputHandler;

// The phone's on-screen controls as the first-person kit's inputs: the joystick walks, the
// touch area looks, the buttons crouch, pause, go home and quit. It sits on the player beside
// the kit's input handler, shows the frame rate, and its start loads the saved game before any
// other start that reads the saved flags (it runs early in the execution order).
class PlayerJoystickController : public engine::Component {
    FACILITY_COMPONENT(PlayerJoystickController, engine::Component)

public:
    // The controller created last; its object is the player.
    static engine::Ref<PlayerJoystickController> instance;

    engine::Ref<engine::Joystick> fixedJoystick;
    engine::Ref<FixedTouchField> touchField;
    // What the crouch button shows: follows the presses, not the kit's stance.
    bool isCrouch = false;
    std::shared_ptr<engine::Sprite> CrouchStandingSprite;
    std::shared_ptr<engine::Sprite> CrouchSittingSprite;
    engine::Ref<engine::Image> CrouchButtonImage;
    engine::Ref<engine::GameObject> LadderButton;  // used by the ladder teleport
    engine::Ref<engine::Image> BlackScreen;        // used by the ladder teleport
    engine::Ref<engine::Text> FPS;

    // Toggles crouching: the button's picture and a one-shot stance request to the kit.
    // Bound to the crouch button; also the key F (on release).
    void SetCrouchingState();
    // Opens the kit's pause menu when it is closed, closes it when it is open.
    void SetActivePauseMenu();
    // Replaces the game scene with "Menu" at once, without saving.
    void HomeButton();
    // Ends the application.
    void Quit();

    // The execution order of this component: before every start that reads the saved flags.
    static constexpr int kExecutionOrder = -1000;

    // The frame-rate figure for a real frame time above 0: 1 / time, truncated.
    static int FramesPerSecond(float unscaledFrameTime);

private:
    void Awake() override;
    void Start() override;
    void Update() override;

    engine::Ref<PlayerInputHandler> playerInputHandler;
    engine::Ref<InGameMenuManager> inGameMenuManager;
};
