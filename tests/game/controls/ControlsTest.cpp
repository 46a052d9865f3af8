// The on-screen controls as the kit sees them: the touch area's drag, the held button, the
// joystick copied into the move axis (snapped or raw), crouch, pause, the frame-rate label and
// the save load that runs before other starts.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/physics/CharacterController.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "game/controls/FixedButton.h"
#include "game/controls/FixedTouchField.h"
#include "game/controls/PlayerJoystickController.h"
#include "game/persistence/Saves.h"
#include "kit/InGameMenuManager.h"
#include "kit/PlayerInputHandler.h"

// Records, at its own start, the flag the opening alarm reads at start.
class SavedFlagProbe : public engine::Component {
    FACILITY_COMPONENT(SavedFlagProbe, engine::Component)

public:
    bool started = false;
    bool sawMessageAudio = false;

private:
    void Start() override {
        started = true;
        sawMessageAudio = Saves::Instanse && Saves::Instanse->saveData.isMessageAudio;
    }
};

void SavedFlagProbe::Reflect(engine::Reflector<SavedFlagProbe>&) {}
FACILITY_REGISTER_IN_PROGRAM(SavedFlagProbe)

namespace {

using engine::KeyCode;

// A 1280 x 720 screen: the stick's base is centred at (200, 200) with a radius of 100 pixels,
// the look area is the right half. The probe comes first, so only the execution order can
// make the controller's start run before it.
const char* kScene = R"({"objects": [
  {"name": "Probe", "components": [{"type": "SavedFlagProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "Stick", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [200, 200], "sizeDelta": [200, 200]},
       {"type": "Image"},
       {"type": "Joystick", "snapX": true, "snapY": true}]},
    {"name": "Look", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image"}, {"type": "FixedTouchField"}]},
    {"name": "Run", "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "anchoredPosition": [100, -100], "sizeDelta": [100, 100]},
       {"type": "Image"}, {"type": "FixedButton"}]},
    {"name": "Crouch", "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "anchoredPosition": [300, -100], "sizeDelta": [100, 100]},
       {"type": "Image"}]},
    {"name": "Fps", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "PauseMenu", "components": [{"type": "RectTransform"}]}]},
  {"name": "Menus", "components": [{"type": "InGameMenuManager", "MenuRoot": "Canvas/PauseMenu"}]},
  {"name": "SaveController", "components": [{"type": "Saves"}]},
  {"name": "Player", "position": [3, 1, 4], "components": [
    {"type": "PlayerInputHandler"},
    {"type": "PlayerJoystickController", "fixedJoystick": "Canvas/Stick",
     "touchField": "Canvas/Look", "CrouchButtonImage": "Canvas/Crouch", "FPS": "Canvas/Fps"}]}
]})";

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest()
        : world(content.Write("build.json", R"({"scenes": ["Menu", "Game"]})")
                    .Write("scenes/Menu.json", R"({"objects": [{"name": "Title"}]})")
                    .root) {}

    void SetUp() override {
        ASSERT_TRUE(world.LoadScene(kScene, "Game"));
        world.Step();
        controller().CrouchStandingSprite = standing;
        controller().CrouchSittingSprite = sitting;
    }
    template <typename T>
    T& Get(const char* path) {
        return *world.FindIncludingInactive(path)->GetComponent<T>();
    }
    PlayerJoystickController& controller() { return Get<PlayerJoystickController>("Player"); }
    PlayerInputHandler& handler() { return Get<PlayerInputHandler>("Player"); }
    FixedTouchField& look() { return Get<FixedTouchField>("Canvas/Look"); }

    engine::testing::ContentFolder content;
    engine::testing::World world;
    std::shared_ptr<engine::Sprite> standing =
        std::make_shared<engine::Sprite>("sprites/standing.png", "standing.png");
    std::shared_ptr<engine::Sprite> sitting =
        std::make_shared<engine::Sprite>("sprites/sitting.png", "sitting.png");
};

TEST_F(ControlsTest, TheSaveIsLoadedBeforeOtherStartsReadItsFlags) {
    const SavedFlagProbe& probe = Get<SavedFlagProbe>("Probe");
    ASSERT_TRUE(probe.started);
    EXPECT_TRUE(probe.sawMessageAudio);  // a new game, loaded by the controller's start
    EXPECT_EQ(PlayerJoystickController::instance.get(), &controller());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(ControlsTest, KeysWalkWhileTheStickIsIdleAndTheStickWinsWhenHeld) {
    world.input().Hold(KeyCode::W);
    world.input().Hold(KeyCode::A);
    world.Step();
    EXPECT_EQ(handler().MoveAxis, glm::vec2(-1, 1));
    world.input().TouchBegin(0, {300, 200});  // the stick pushed fully right
    world.Step(2);
    EXPECT_EQ(handler().MoveAxis, glm::vec2(1, 0));
    world.input().TouchEnd(0);
    world.input().Release(KeyCode::W);
    world.input().Release(KeyCode::A);
    world.Step(2);
    EXPECT_EQ(handler().MoveAxis, glm::vec2(0, 0));
}

TEST_F(ControlsTest, TheTouchAreaMeasuresTheDragOfItsFinger) {
    world.Step(2);
    EXPECT_EQ(look().TouchDist, glm::vec2(0, 0));
    EXPECT_EQ(handler().LookAxis, glm::vec2(0, 0));

    world.input().TouchBegin(0, {900, 300});
    world.Step();
    EXPECT_TRUE(look().Pressed);
    EXPECT_EQ(look().TouchDist, glm::vec2(0, 0));  // measured from the press position
    world.input().TouchMove(0, {910, 296});
    world.Step();
    EXPECT_EQ(look().TouchDist, glm::vec2(10, -4));
    world.Step();
    EXPECT_EQ(look().TouchDist, glm::vec2(0, 0));  // a finger held still turns nothing
    world.input().TouchMove(0, {930, 300});
    world.Step();
    EXPECT_EQ(look().TouchDist, glm::vec2(20, 4));
    EXPECT_EQ(handler().LookAxis, glm::vec2(20, 4));  // the same frame's drag

    // The frame of the release still turns by the drag made before it; then the view stops.
    world.input().TouchMove(0, {990, 300});
    world.input().TouchEnd(0);
    world.Step();
    EXPECT_FALSE(look().Pressed);
    EXPECT_EQ(look().TouchDist, glm::vec2(60, 0));
    world.Step();
    EXPECT_EQ(look().TouchDist, glm::vec2(0, 0));
    EXPECT_EQ(handler().LookAxis, glm::vec2(0, 0));
}

// The view turns by the distance dragged, not by how fast: the same 200 pixels over 0.1 s,
// 0.3 s and 1 s.
TEST_F(ControlsTest, ADragLooksByItsLengthWhateverItsSpeed) {
    for (const int frames : {6, 18, 60}) {
        SCOPED_TRACE(frames);
        glm::vec2 looked(0.0f);
        world.input().TouchBegin(0, {800, 300});
        world.Step();
        looked += handler().LookAxis;
        for (int f = 1; f <= frames; ++f) {
            world.input().TouchMove(0, {800 + 200.0f * float(f) / float(frames), 300});
            if (f == frames) world.input().TouchEnd(0);
            world.Step();
            looked += handler().LookAxis;
        }
        world.Step(2);
        looked += handler().LookAxis;
        EXPECT_NEAR(looked.x, 200.0f, 1e-3f);
        EXPECT_EQ(looked.y, 0.0f);
    }
}

TEST_F(ControlsTest, ASecondFingerTakesOverAndLiftingEitherStopsTheLook) {
    for (const int lifted : {0, 1}) {
        SCOPED_TRACE(lifted);
        world.input().TouchBegin(0, {800, 300});
        world.Step();
        world.input().TouchBegin(1, {1000, 500});
        world.Step();
        world.input().TouchMove(0, {850, 300});  // the first finger is no longer followed
        world.input().TouchMove(1, {1005, 510});
        world.Step();
        EXPECT_EQ(look().TouchDist, glm::vec2(5, 10));

        world.input().TouchEnd(lifted);
        world.Step();
        EXPECT_FALSE(look().Pressed);
        EXPECT_EQ(look().TouchDist, glm::vec2(0, 0));
        world.input().TouchEnd(1 - lifted);
        world.Step();
    }
}

TEST_F(ControlsTest, APointerThatIsNoTouchIndexIsFollowedThroughTheMouse) {
    // Finger 3 is the only touch: index 3 is past the list, so the mouse stands in.
    world.input().SetMouse({700, 100});
    world.input().TouchBegin(3, {900, 300});
    world.Step();
    EXPECT_EQ(look().TouchDist, glm::vec2(-200, -200));
    world.input().SetMouse({710, 100});
    world.input().TouchMove(3, {950, 300});
    world.Step();
    EXPECT_EQ(look().TouchDist, glm::vec2(10, 0));
    world.input().TouchEnd(3);
    world.Step();

    // The mouse itself (pointer -1) is always followed through the mouse position.
    world.input().SetMouse({1000, 400});
    world.input().PointerDown(-1, {1000, 400});
    world.Step();
    world.input().SetMouse({990, 420});
    world.Step();
    EXPECT_EQ(look().TouchDist, glm::vec2(-10, 20));
    world.input().PointerUp(-1, {990, 420});
    world.Step();
    EXPECT_EQ(look().TouchDist, glm::vec2(0, 0));
}

TEST_F(ControlsTest, TheFixedButtonIsHeldWhileAPointerIsDownOnIt) {
    FixedButton& run = Get<FixedButton>("Canvas/Run");
    world.input().PointerDown(0, {100, 620});
    world.Step();
    EXPECT_TRUE(run.Pressed);
    world.Step(3);
    EXPECT_TRUE(run.Pressed);
    world.input().PointerUp(0, {400, 300});  // let go anywhere
    world.Step();
    EXPECT_FALSE(run.Pressed);
}

// The stick's direction as the move axis: each axis snapped to -1, 0 or +1 when it snaps.
TEST_F(ControlsTest, TheJoystickBecomesTheMoveAxis) {
    engine::Joystick& stick = Get<engine::Joystick>("Canvas/Stick");
    struct Case {
        glm::vec2 raw;
        engine::AxisOptions axes;
        bool snapX, snapY;
        glm::vec2 move;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, engine::AxisOptions::Both, true, true, {1, 1}},
        {{0.9f, 0.1f}, engine::AxisOptions::Both, true, true, {1, 0}},
        {{0.1f, 0.9f}, engine::AxisOptions::Both, true, true, {0, 1}},
        {{-0.6f, -0.5f}, engine::AxisOptions::Both, true, true, {-1, -1}},
        {{-0.3f, -0.9f}, engine::AxisOptions::Both, true, true, {0, -1}},
        {{0.0f, 0.0f}, engine::AxisOptions::Both, true, true, {0, 0}},
        {{0.5f, 0.5f}, engine::AxisOptions::Both, true, false, {1, 0.5f}},
        {{0.25f, -0.5f}, engine::AxisOptions::Both, false, false, {0.25f, -0.5f}},
        {{-0.2f, 0.7f}, engine::AxisOptions::Horizontal, true, true, {-1, 0}},
        {{0.2f, 0.1f}, engine::AxisOptions::Vertical, true, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw.x << "," << c.raw.y);
        stick.axisOptions = c.axes;
        stick.snapX = c.snapX;
        stick.snapY = c.snapY;
        const glm::vec2 at = glm::vec2(200, 200) + c.raw * 100.0f;
        world.input().PointerDown(0, at);
        world.Step();
        EXPECT_FLOAT_EQ(handler().MoveAxis.x, c.move.x);
        EXPECT_FLOAT_EQ(handler().MoveAxis.y, c.move.y);
        world.input().PointerUp(0, at);
        world.Step();
        EXPECT_EQ(handler().MoveAxis, glm::vec2(0, 0));
    }
}

TEST_F(ControlsTest, CrouchFollowsThePressesAndFActsOnRelease) {
    engine::Image& button = Get<engine::Image>("Canvas/Crouch");
    world.input().Hold(KeyCode::F);
    world.Step(3);
    EXPECT_FALSE(controller().isCrouch);
    world.input().Release(KeyCode::F);
    world.Step();
    EXPECT_TRUE(controller().isCrouch);
    EXPECT_EQ(button.sprite, sitting);
    EXPECT_TRUE(handler().IsCrouching);

    // Two toggles before the kit reads the request cancel out; the picture goes back.
    handler().IsCrouching = false;
    controller().SetCrouchingState();
    controller().SetCrouchingState();
    EXPECT_FALSE(handler().IsCrouching);
    EXPECT_TRUE(controller().isCrouch);
    EXPECT_EQ(button.sprite, sitting);
    controller().SetCrouchingState();
    EXPECT_FALSE(controller().isCrouch);
    EXPECT_EQ(button.sprite, standing);
}

TEST_F(ControlsTest, TheFrameRateLabelCountsRealFrames) {
    engine::Text& fps = Get<engine::Text>("Canvas/Fps");
    world.Step(1, 0.02f);
    EXPECT_EQ(fps.text, "50");
    world.Step(1, 1.0f / 60.0f + 1e-5f);
    EXPECT_EQ(fps.text, "59");
    engine::Time::SetTimeScale(0);  // paused: the counter keeps going
    world.Step(1, 0.1f);
    EXPECT_EQ(fps.text, "10");
    world.Step(1, 0.0f);  // a frame of no length leaves the figure
    EXPECT_EQ(fps.text, "10");
    EXPECT_EQ(PlayerJoystickController::FramesPerSecond(1e-30f), 1000000000);
}

TEST_F(ControlsTest, ThePauseButtonOpensAndClosesTheMenu) {
    engine::GameObject& menu = *world.FindIncludingInactive("Canvas/PauseMenu");
    ASSERT_FALSE(menu.activeSelf());
    controller().SetActivePauseMenu();
    EXPECT_TRUE(menu.activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    controller().SetActivePauseMenu();
    EXPECT_FALSE(menu.activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(ControlsTest, HomeLoadsTheMenuAndQuitEndsTheGame) {
    controller().HomeButton();
    world.Step();
    EXPECT_EQ(world.runtime().activeScene().name, "Menu");
    EXPECT_FALSE(world.runtime().QuitRequested());
    ASSERT_TRUE(PlayerJoystickController::instance == nullptr);

    ASSERT_TRUE(world.LoadScene(kScene, "Game"));
    world.Step();
    controller().Quit();
    EXPECT_TRUE(world.runtime().QuitRequested());
}

}  // namespace

namespace {

// The bare walker: the named axes along the world axes, whatever the facing, no gravity.
TEST(PlayerMotorTest, WalksAlongTheWorldAxesAtItsSpeed) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
      {"name": "Walker", "position": [0, 5, 0], "rotation": [0, 90, 0],
       "components": [{"type": "CharacterController"}, {"type": "PlayerMotor", "speed": 2}]},
      {"name": "Bare", "position": [10, 5, 0], "components": [{"type": "PlayerMotor"}]}]})"));
    world.Step();
    world.input().Hold(KeyCode::D);
    world.input().Hold(KeyCode::W);
    world.Step(30, 1.0f / 60.0f);
    const glm::vec3 walked = world.Find("Walker")->transform().position();
    EXPECT_NEAR(walked.x, 1.0f, 1e-3f);
    EXPECT_NEAR(walked.y, 5.0f, 1e-3f);
    EXPECT_NEAR(walked.z, 1.0f, 1e-3f);
    // Without a mover of its own the motor adds one; with no speed set it stays put.
    EXPECT_NE(world.Find("Bare")->GetComponent<engine::CharacterController>(), nullptr);
    EXPECT_EQ(world.Find("Bare")->transform().position(), glm::vec3(10, 5, 0));
}

}  // namespace
