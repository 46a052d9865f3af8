/*
 * Runs the in-game menu manager against a small scene and checks what opening and closing the
 * pause menu or the message canvas does to the time scale, the master volume, the stored
 * sensitivity and the widgets. Input arrives by simulated keys, by direct calls on the manager or
 * by SendMessage, and frames are stepped where the manager has to notice a key. The time scale,
 * mixer, preferences and shadow setting are reached through static calls, so they are not members
 * of the scene under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/RenderSettings.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "kit/Health.h"
#include "kit/InGameMenuManager.h"
#include "kit/PlayerInputHandler.h"

using engine::KeyCode;
using engine::testing::World;

namespace {

// The player's handler and health, a pause menu with its widgets, a message canvas and the
// frame-rate label, wired as in the game scene.
constexpr const char* kMenuScene = R"({"objects": [
    {"name": "Player", "components": [{"type": "PlayerInputHandler"}, {"type": "Health"}]},
    {"name": "Fps", "components": [{"type": "FramerateCounter", "UIText": "Fps/Label"}],
     "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
    {"name": "PauseMenu", "children": [
        {"name": "Sensitivity", "components": [{"type": "Slider", "minValue": 0.05, "maxValue": 2}]},
        {"name": "Shadows", "components": [{"type": "Toggle"}]},
        {"name": "Invincible", "components": [{"type": "Toggle"}]},
        {"name": "Framerate", "components": [{"type": "Toggle"}]},
        {"name": "Controls", "active": false}]},
    {"name": "MessageCanvas", "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
    {"name": "Menu", "components": [{"type": "InGameMenuManager",
        "MenuRoot": "PauseMenu", "CanvasWithMessage": "MessageCanvas",
        "MessageText": "MessageCanvas/Text", "VolumeWhenMenuOpen": 0.5,
        "LookSensitivitySlider": "PauseMenu/Sensitivity", "ShadowsToggle": "PauseMenu/Shadows",
        "InvincibilityToggle": "PauseMenu/Invincible", "FramerateToggle": "PauseMenu/Framerate",
        "ControlImage": "PauseMenu/Controls"}]}]})";

// The mixer works in decibels, where 0 is full volume and lower volumes are negative.
float MasterDecibels() {
    float value = 0;
    engine::AudioMixer::Instance().GetFloat("MasterVolume", value);
    return value;
}

struct Menu : ::testing::Test {
    void SetUp() override { Load(); }
    // Kept apart from SetUp so that a test can load the scene a second time in the same world. The
    // pointers below refer to objects of the loaded scene, so each load has to fetch them again.
    void Load() {
        ASSERT_TRUE(world.LoadScene(kMenuScene)) << world.log().Texts().back();
        // The frame has to run before the tests look, since they expect the menu and the message
        // canvas to be hidden already.
        world.Step();
        menu = InGameMenuManager::Instance.get();
        ASSERT_NE(menu, nullptr);
        // The menu root and the canvas are inactive by now, so the lookup has to include inactive
        // objects.
        root = world.FindIncludingInactive("PauseMenu");
        message = world.FindIncludingInactive("MessageCanvas");
        handler = world.Find("Player")->GetComponent<PlayerInputHandler>();
        slider =
            world.FindIncludingInactive("PauseMenu/Sensitivity")->GetComponent<engine::Slider>();
    }
    void Press(KeyCode key) {
        world.input().Tap(key);
        world.Step(2);
    }
    // Pausing is judged by the time scale alone, so it covers the menu and the message canvas
    // alike.
    bool Paused() const { return engine::Time::timeScale() == 0; }

    World world;
    InGameMenuManager* menu = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* message = nullptr;
    PlayerInputHandler* handler = nullptr;
    engine::Slider* slider = nullptr;
};

// 20 * log10(0.5) is about -6.02 dB. The 0.5 repeats VolumeWhenMenuOpen in the scene text, so the
// two must change together.
const float kHalfVolumeDb = 20.0f * std::log10(0.5f);

}  // namespace

TEST_F(Menu, StartsClosedWithTheWidgetsShowingTheCurrentSettings) {
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(message->activeSelf());
    // With nothing stored, the handler falls back to 0.2, which lies inside the slider's range of
    // 0.05 to 2 and is therefore shown unclamped.
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);
    auto toggle = [&](const char* path) {
        return world.FindIncludingInactive(path)->GetComponent<engine::Toggle>()->isOn();
    };
    EXPECT_EQ(toggle("PauseMenu/Shadows"), engine::QualitySettings::shadows());
    EXPECT_FALSE(toggle("PauseMenu/Invincible"));
    EXPECT_TRUE(toggle("PauseMenu/Framerate"));
}

TEST_F(Menu, PauseMenuKeyPausesAndQuietensThenResumesAtFullVolume) {
    Press(KeyCode::Escape);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(Paused());
    EXPECT_NEAR(MasterDecibels(), kHalfVolumeDb, 1e-3f);

    Press(KeyCode::Escape);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(Paused());
    EXPECT_NEAR(MasterDecibels(), 0.0f, 1e-4f);

    // Cancel (the phone's back button) closes an open menu but never opens it.
    Press(KeyCode::Back);
    EXPECT_FALSE(root->activeSelf());
    // The menu is opened by a call here because the Back key cannot open it.
    menu->SetPauseMenuActivation(true);
    Press(KeyCode::Back);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(Paused());
}

TEST_F(Menu, SensitivityTakesEffectAtOnceIsStoredOnCloseAndUsedNextStart) {
    menu->SetPauseMenuActivation(true);
    slider->SetValue(0.7f);
    EXPECT_FLOAT_EQ(handler->LookSensitivity, 0.7f);
    // Moving the slider changes the handler at once but writes no preference; the write waits for
    // the close.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("sensitivity"));

    menu->ClosePauseMenu();
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("sensitivity"), 0.7f);

    // The second load replaces handler and slider, so the 0.7 read below can only have come
    // through the stored preference.
    Load();
    EXPECT_FLOAT_EQ(handler->LookSensitivity, 0.7f);
    EXPECT_FLOAT_EQ(slider->value(), 0.7f);
}

TEST_F(Menu, MessageCanvasPausesUntilClosed) {
    menu->ShowMessageCanvas("The generator needs parts");
    EXPECT_TRUE(message->activeSelf());
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(world.FindIncludingInactive("MessageCanvas/Text")->GetComponent<engine::Text>()->text,
              "The generator needs parts");
    EXPECT_TRUE(Paused());
    EXPECT_NEAR(MasterDecibels(), kHalfVolumeDb, 1e-3f);
    const float before = engine::Time::time();
    // Thirty frames at time scale 0 must not move the game clock.
    world.Step(30);
    EXPECT_FLOAT_EQ(engine::Time::time(), before);

    // The canvas's close button reaches the manager by name.
    world.Find("Menu")->SendMessage("CloseMessageCanvas");
    EXPECT_FALSE(message->activeSelf());
    // Closing also empties the text, so an old message cannot show up when the canvas opens again.
    EXPECT_TRUE(world.FindIncludingInactive("MessageCanvas/Text")
                    ->GetComponent<engine::Text>()
                    ->text.empty());
    EXPECT_FALSE(Paused());
    EXPECT_NEAR(MasterDecibels(), 0.0f, 1e-4f);
}

TEST_F(Menu, MenuAndMessageAreNeverOpenTogetherAndTheGameStaysPausedWhileEitherIs) {
    // Escape under a message opens no menu; closing the message resumes the game.
    menu->ShowMessageCanvas("hello");
    Press(KeyCode::Escape);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(Paused());
    // The request is refused, not kept for later: once the message closes, the game runs and no
    // menu appears.
    menu->SetPauseMenuActivation(true);  // the pause button
    EXPECT_FALSE(root->activeSelf());
    menu->CloseMessageCanvas();
    EXPECT_FALSE(Paused());
    EXPECT_NEAR(MasterDecibels(), 0.0f, 1e-4f);

    // A message while the menu is open replaces it (storing the sensitivity as a close does).
    menu->SetPauseMenuActivation(true);
    slider->SetValue(0.9f);
    menu->ShowMessageCanvas("hello");
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(message->activeSelf());
    // The fallback of 0 differs from 0.9, so a key that was not stored fails the check.
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(PlayerInputHandler::kSensitivityKey, 0), 0.9f);
    EXPECT_TRUE(Paused());
    // Closing the message does not bring back the menu it replaced, so the game resumes.
    world.Find("Menu")->SendMessage("CloseMessageCanvas");
    EXPECT_FALSE(Paused());
}

TEST_F(Menu, EnterSpaceOrEReleasedUnderAMessageCloseIt) {
    for (const KeyCode key : {KeyCode::Return, KeyCode::Space, KeyCode::E}) {
        SCOPED_TRACE(engine::KeyCodeName(key));
        // The press that brought the message up does not close it on its release.
        world.input().Hold(key);
        world.Step();
        menu->ShowMessageCanvas("hello");
        world.input().Release(key);
        world.Step();
        // Fatal on purpose, because the second press and release mean nothing once the message has
        // gone.
        ASSERT_TRUE(message->activeSelf());

        world.input().Hold(key);
        world.Step();
        EXPECT_TRUE(message->activeSelf()) << "closed on the release, not the press";
        EXPECT_TRUE(Paused());
        world.input().Release(key);
        world.Step();
        EXPECT_FALSE(message->activeSelf());
        EXPECT_FALSE(Paused());
    }
}

TEST_F(Menu, PauseKeyWhileTheControlsPictureIsShownOnlyHidesThePicture) {
    auto* controls = world.FindIncludingInactive("PauseMenu/Controls");
    // With the menu closed, Escape must hide the picture without opening the menu; with it open,
    // Escape must hide the picture and leave the menu and the pause as they were. The picture's
    // own active flag is what is read, so this also works under an inactive root.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        menu->SetPauseMenuActivation(open);
        menu->OnShowControlButtonClicked(true);
        Press(KeyCode::Escape);
        EXPECT_FALSE(controls->activeSelf());
        EXPECT_EQ(root->activeSelf(), open);
        EXPECT_EQ(Paused(), open);
    }
}

TEST_F(Menu, TogglesSwitchInvincibilityShadowsAndTheFramerateLabel) {
    auto toggle = [&](const char* path) {
        return world.FindIncludingInactive(path)->GetComponent<engine::Toggle>();
    };
    menu->SetPauseMenuActivation(true);
    Health* health = world.Find("Player")->GetComponent<Health>();
    toggle("PauseMenu/Invincible")->SetIsOn(true);
    EXPECT_TRUE(health->Invincible);
    // The shadow setting is global and its starting value is not assumed: the test flips whatever
    // it finds and then puts it back through the same toggle, so that later tests see it
    // unchanged.
    const bool shadows = engine::QualitySettings::shadows();
    toggle("PauseMenu/Shadows")->SetIsOn(!shadows);
    EXPECT_EQ(engine::QualitySettings::shadows(), !shadows);
    toggle("PauseMenu/Shadows")->SetIsOn(shadows);
    toggle("PauseMenu/Framerate")->SetIsOn(false);
    EXPECT_FALSE(world.FindIncludingInactive("Fps/Label")->activeSelf());
}

TEST_F(Menu, NoVolumeWhileOpenIsTheMixersFloorNotMinusInfinity) {
    // The plain formula gives 20 * log10(0), which is minus infinity. The expected floor of -60 dB
    // equals a volume of 0.001.
    menu->VolumeWhenMenuOpen = 0;
    menu->ShowMessageCanvas("quiet");
    EXPECT_NEAR(MasterDecibels(), -60.0f, 1e-3f);
}
