#pragma once

#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Text;
class Slider;
class Toggle;
}  // namespace engine

class PlayerInputHandler;
class Health;
class FramerateCounter;

// The pause menu and the modal message canvas. Either one open pauses the game (time scale 0)
// and lowers the master volume; closing it resumes the game at full volume. The two are never
// open together: a message replaces an open menu, and the menu does not open under a message.
// The "Pause Menu" button toggles the menu (or only hides the controls picture when that is
// shown); "Cancel" closes an open menu. On a desktop, Enter, Space or E pressed and released
// while a message is shown closes it.
class InGameMenuManager : public engine::Component {
    FACILITY_COMPONENT(InGameMenuManager, engine::Component)

public:
    // The first menu manager created.
    static engine::Ref<InGameMenuManager> Instance;

    engine::Ref<engine::GameObject> MenuRoot;           // the menu is open while it is active
    engine::Ref<engine::GameObject> CanvasWithMessage;  // the modal message canvas
    engine::Ref<engine::GameObject> CanvasInventory;    // set in the scene; nothing reads it
    engine::Ref<engine::Text> MessageText;
    float VolumeWhenMenuOpen = 0.5f;
    engine::Ref<engine::Slider> LookSensitivitySlider;
    engine::Ref<engine::Toggle> ShadowsToggle;
    engine::Ref<engine::Toggle> InvincibilityToggle;
    engine::Ref<engine::Toggle> FramerateToggle;
    engine::Ref<engine::GameObject> ControlImage;  // a picture of the controls over the menu

    // Opens (pausing, quieter) or closes (resuming, full volume, sensitivity stored) the menu.
    // Does not open while a message is shown.
    void SetPauseMenuActivation(bool active);
    void ClosePauseMenu();
    // Shows `message` on the modal canvas (closing an open menu) and pauses the game until
    // CloseMessageCanvas.
    void ShowMessageCanvas(const std::string& message);
    // Bound to the message canvas's close button.
    void CloseMessageCanvas();

    // Handlers of the menu's widgets.
    void OnMouseSensitivityChanged(float newValue);
    void OnShadowsChanged(bool newValue);
    void OnInvincibilityChanged(bool newValue);
    void OnFramerateCounterChanged(bool newValue);
    void OnShowControlButtonClicked(bool show);

private:
    void Awake() override;
    void Start() override;
    void Update() override;

    bool MenuOpen() const;
    bool MessageOpen() const;
    // Hides the menu and stores the look sensitivity, leaving time and volume to the caller.
    void HideMenu();
    // Time and volume as the open panels want them: paused and quieter while one is shown.
    void ApplyPause() const;
    // Closes the message on the release of a key that went down while it was shown.
    void DismissMessageWithKeys();

    engine::Ref<PlayerInputHandler> m_PlayerInputsHandler;
    engine::Ref<Health> m_PlayerHealth;
    engine::Ref<FramerateCounter> m_FramerateCounter;
    std::optional<engine::KeyCode> m_DismissKey;
};
