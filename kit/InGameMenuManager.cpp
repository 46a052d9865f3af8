/*
 * Drives the pause menu and the message canvas by switching their objects on and off; the active
 * flags of those objects are what tells the rest of the class which one is open. Start finds the
 * player's components, copies the current settings into the widgets and then attaches the
 * listeners that write changes back. Update turns buttons and keys into calls of the open and
 * close methods, which also set the time scale and the master volume. ApplyPause derives both from
 * the panels, so a panel's active state has to change before it is called.
 */
#include "kit/InGameMenuManager.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "kit/AudioUtility.h"
#include "kit/FramerateCounter.h"
#include "kit/Health.h"
#include "kit/PlayerInputHandler.h"

engine::Ref<InGameMenuManager> InGameMenuManager::Instance;

void InGameMenuManager::Reflect(engine::Reflector<InGameMenuManager>& r) {
    r.Field("MenuRoot", &InGameMenuManager::MenuRoot)
        .Field("CanvasWithMessage", &InGameMenuManager::CanvasWithMessage)
        .Field("CanvasInventory", &InGameMenuManager::CanvasInventory)
        .Field("MessageText", &InGameMenuManager::MessageText)
        .Field("VolumeWhenMenuOpen", &InGameMenuManager::VolumeWhenMenuOpen)
        .Field("LookSensitivitySlider", &InGameMenuManager::LookSensitivitySlider)
        .Field("ShadowsToggle", &InGameMenuManager::ShadowsToggle)
        .Field("InvincibilityToggle", &InGameMenuManager::InvincibilityToggle)
        .Field("FramerateToggle", &InGameMenuManager::FramerateToggle)
        .Field("ControlImage", &InGameMenuManager::ControlImage)
        .Method("SetPauseMenuActivation", &InGameMenuManager::SetPauseMenuActivation)
        .Method("ClosePauseMenu", &InGameMenuManager::ClosePauseMenu)
        .Method("ShowMessageCanvas", &InGameMenuManager::ShowMessageCanvas)
        .Method("CloseMessageCanvas", &InGameMenuManager::CloseMessageCanvas)
        .Method("OnMouseSensitivityChanged", &InGameMenuManager::OnMouseSensitivityChanged)
        .Method("OnShadowsChanged", &InGameMenuManager::OnShadowsChanged)
        .Method("OnInvincibilityChanged", &InGameMenuManager::OnInvincibilityChanged)
        .Method("OnFramerateCounterChanged", &InGameMenuManager::OnFramerateCounterChanged)
        .Method("OnShowControlButtonClicked", &InGameMenuManager::OnShowControlButtonClicked);
}

void InGameMenuManager::Awake() {
    // A second manager leaves the first in place as long as the reference still holds.
    if (!Instance) Instance = this;
}

void InGameMenuManager::Start() {
    m_PlayerInputsHandler = engine::FindObjectOfType<PlayerInputHandler>();
    // Health is taken from the input handler's own object. Without a handler it stays null, and
    // the invincibility toggle is neither set below nor has an effect later.
    if (m_PlayerInputsHandler) m_PlayerHealth = m_PlayerInputsHandler->GetComponent<Health>();
    m_FramerateCounter = engine::FindObjectOfType<FramerateCounter>();
    if (!MenuRoot) engine::Log::Error(gameObject().Path() + ": InGameMenuManager has no MenuRoot");

    // Switched off directly and not through HideMenu, which would store the slider's value before
    // it has been set from the player's sensitivity.
    if (MenuRoot) MenuRoot->SetActive(false);
    if (CanvasWithMessage) CanvasWithMessage->SetActive(false);

    // Values first, listeners after, so setting them up changes nothing.
    if (LookSensitivitySlider && m_PlayerInputsHandler)
        LookSensitivitySlider->SetValue(m_PlayerInputsHandler->LookSensitivity);
    if (ShadowsToggle) ShadowsToggle->SetIsOn(engine::QualitySettings::shadows());
    if (InvincibilityToggle && m_PlayerHealth)
        InvincibilityToggle->SetIsOn(m_PlayerHealth->Invincible);
    if (FramerateToggle && m_FramerateCounter && m_FramerateCounter->UIText)
        FramerateToggle->SetIsOn(m_FramerateCounter->UIText->gameObject().activeSelf());

    // The widgets keep these listeners, so each captures a Ref and tests it before the call
    // instead of relying on a raw this.
    const engine::Ref<InGameMenuManager> self(this);
    if (LookSensitivitySlider)
        LookSensitivitySlider->onValueChanged.AddListener([self](float value) {
            if (self) self->OnMouseSensitivityChanged(value);
        });
    if (ShadowsToggle)
        ShadowsToggle->onValueChanged.AddListener([self](bool value) {
            if (self) self->OnShadowsChanged(value);
        });
    if (InvincibilityToggle)
        InvincibilityToggle->onValueChanged.AddListener([self](bool value) {
            if (self) self->OnInvincibilityChanged(value);
        });
    if (FramerateToggle)
        FramerateToggle->onValueChanged.AddListener([self](bool value) {
            if (self) self->OnFramerateCounterChanged(value);
        });
}

void InGameMenuManager::Update() {
    if (MessageOpen()) {
        // Escape does not open the menu under a message.
        DismissMessageWithKeys();
        return;
    }
    // Read once, so the toggle below reverses the state the menu had when the frame began.
    const bool menuOpen = MenuOpen();
    if (engine::Input::GetButtonDown("Pause Menu") ||
        (menuOpen && engine::Input::GetButtonDown("Cancel"))) {
        // The picture goes first: with both showing, one press hides the picture and a second
        // closes the menu.
        if (ControlImage && ControlImage->activeSelf()) {
            ControlImage->SetActive(false);
            return;
        }
        SetPauseMenuActivation(!menuOpen);
    }

    engine::EventSystem& events = engine::EventSystem::current();
    // Opening the menu clears the selection, so the first vertical input picks the slider as the
    // place where navigation starts.
    if (engine::Input::GetAxis("Vertical") != 0 && !events.currentSelectedGameObject() &&
        LookSensitivitySlider)
        LookSensitivitySlider->Select();
}

void InGameMenuManager::DismissMessageWithKeys() {
    // On the release, and only of a press made while the message was up: the press that
    // brought the message up (E at a door) does not close it, and the game never sees a
    // press that closed it.
    for (const engine::KeyCode key :
         {engine::KeyCode::Return, engine::KeyCode::Space, engine::KeyCode::E})
        if (engine::Input::GetKeyDown(key)) m_DismissKey = key;
    // Tested after the presses are recorded, so a press and release reported in one frame still
    // close the message. A later press replaces an earlier one: Return down, then Space down, and
    // only the release of Space counts.
    if (m_DismissKey && engine::Input::GetKeyUp(*m_DismissKey)) CloseMessageCanvas();
}

bool InGameMenuManager::MenuOpen() const {
    return MenuRoot && MenuRoot->activeSelf();
}

bool InGameMenuManager::MessageOpen() const {
    return CanvasWithMessage && CanvasWithMessage->activeSelf();
}

void InGameMenuManager::ApplyPause() const {
    // Both panels are asked, so closing one does not resume the game while the other is still
    // showing.
    const bool paused = MenuOpen() || MessageOpen();
    engine::Time::SetTimeScale(paused ? 0.0f : 1.0f);
    AudioUtility::SetMasterVolume(paused ? VolumeWhenMenuOpen : 1.0f);
}

void InGameMenuManager::HideMenu() {
    if (!MenuRoot) return;
    // Read before the object is switched off. A menu that was already closed, as when a message
    // appears during play, writes nothing to the preferences.
    const bool wasOpen = MenuRoot->activeSelf();
    MenuRoot->SetActive(false);
    if (wasOpen && LookSensitivitySlider)
        engine::PlayerPrefs::SetFloat(PlayerInputHandler::kSensitivityKey,
                                      LookSensitivitySlider->value());
}

void InGameMenuManager::SetPauseMenuActivation(bool active) {
    if (!MenuRoot) return;
    // Only opening is refused under a message. Closing still goes through, and ApplyPause then
    // keeps the game paused for the message.
    if (active && MessageOpen()) return;
    if (!active) {
        HideMenu();
        ApplyPause();
        return;
    }
    MenuRoot->SetActive(true);
    ApplyPause();
    engine::EventSystem::current().SetSelectedGameObject(nullptr);
}

void InGameMenuManager::ClosePauseMenu() {
    SetPauseMenuActivation(false);
}

void InGameMenuManager::ShowMessageCanvas(const std::string& message) {
    // Goes first so that an open menu stores its sensitivity and the two panels are not active
    // together.
    HideMenu();
    if (MessageText) MessageText->text = message;
    if (CanvasWithMessage) CanvasWithMessage->SetActive(true);
    // Forgets a key recorded for an earlier message, whose release would otherwise close this one.
    m_DismissKey.reset();
    // Paused even without a canvas to show: the caller asked for a modal message.
    engine::Time::SetTimeScale(0);
    AudioUtility::SetMasterVolume(VolumeWhenMenuOpen);
    engine::EventSystem::current().SetSelectedGameObject(nullptr);
}

void InGameMenuManager::CloseMessageCanvas() {
    if (MessageText) MessageText->text.clear();
    if (CanvasWithMessage) CanvasWithMessage->SetActive(false);
    m_DismissKey.reset();
    // Comes after the canvas is switched off; before that, MessageOpen would still be true and the
    // game would stay paused.
    ApplyPause();
}

void InGameMenuManager::OnMouseSensitivityChanged(float newValue) {
    // Takes effect at once, while the preference is written only when HideMenu closes the menu.
    if (m_PlayerInputsHandler) m_PlayerInputsHandler->LookSensitivity = newValue;
}

void InGameMenuManager::OnShadowsChanged(bool newValue) {
    engine::QualitySettings::SetShadows(newValue);
}

void InGameMenuManager::OnInvincibilityChanged(bool newValue) {
    if (m_PlayerHealth) m_PlayerHealth->Invincible = newValue;
}

void InGameMenuManager::OnFramerateCounterChanged(bool newValue) {
    // Switches the object that holds the counter's text, the same flag Start reads to set the
    // toggle.
    if (m_FramerateCounter && m_FramerateCounter->UIText)
        m_FramerateCounter->UIText->gameObject().SetActive(newValue);
}

void InGameMenuManager::OnShowControlButtonClicked(bool show) {
    if (ControlImage) ControlImage->SetActive(show);
}

FACILITY_REGISTER(InGameMenuManager)
