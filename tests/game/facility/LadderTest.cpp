// Ladders: the zone shows the shared ladder button, the button or E fades to black, moves the
// player with the character controller off for one fixed step, and fades back in.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/facility/LadderTeleport.h"
#include "kit/PlayerCharacterController.h"

namespace {

using engine::testing::World;

// Two ladders side by side on a floor; the player starts in neither zone. The black screen
// starts as `screen` (RGBA).
std::string Scene(const std::string& screen = "[0, 0, 0, 0]") {
    // The floor's top is at y = 0. The zones reach from x = 9 to 11 and from 13 to 15, so they do
    // not overlap, and the targets at x = -20 and x = 20 show by the landing place which ladder
    // acted.
    return R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [
     {"type": "BoxCollider", "size": [60, 1, 60]}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "LadderButton", "active": false, "components": [
       {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "BlackScreen", "components": [
       {"type": "RectTransform"}, {"type": "Image", "raycastTarget": false, "color": )" +
           screen + R"(}]}]},
  {"name": "MonsterSwitch", "active": false},
  {"name": "Final", "components": [{"type": "FinalScene", "mosteroff": "MonsterSwitch"}]},
  {"name": "LadderA", "position": [10, 1, 0], "components": [
     {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
     {"type": "LadderTeleport", "TeleportToPosition": [-20, 0.05, 5]}]},
  {"name": "LadderB", "position": [14, 1, 0], "components": [
     {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
     {"type": "LadderTeleport", "TeleportToPosition": [20, 0.05, -5]}]},
  {"name": "Player", "tag": "Player", "position": [0, 0.05, 0], "components": [
     {"type": "CharacterController", "height": 1.8, "radius": 0.4, "center": [0, 0.9, 0]},
     {"type": "PlayerInputHandler"},
     {"type": "PlayerCharacterController"},
     {"type": "PlayerJoystickController", "LadderButton": "Canvas/LadderButton",
      "BlackScreen": "Canvas/BlackScreen"}]}
]})";
}

class Ladder : public ::testing::Test {
protected:
    void Load(const std::string& screen = "[0, 0, 0, 0]") {
        ASSERT_TRUE(world.LoadScene(Scene(screen)));
        world.Step();
    }
    engine::GameObject& Player() { return *world.Find("Player"); }
    glm::vec3 Where() { return Player().transform().position(); }
    // Puts the player in a zone and lets the physics report it.
    void StandAt(float x) {
        // Sets the position outright, without walking. Tests use x = 10 for ladder A, 14 for
        // ladder B and 0 for neither zone.
        Player().transform().SetPosition({x, 0.05f, 0});
        world.Step();
    }
    bool ButtonShown() { return world.FindIncludingInactive("Canvas/LadderButton")->activeSelf(); }
    // Fires the click event directly, so it works even while the button is hidden. The test
    // outside the zones depends on that.
    void ClickButton() {
        world.FindIncludingInactive("Canvas/LadderButton")
            ->GetComponent<engine::Button>()
            ->onClick.Invoke();
    }
    glm::vec4 Screen() {
        return world.Find("Canvas/BlackScreen")->GetComponent<engine::Image>()->color;
    }
    bool MonsterSwitchOn() { return world.FindIncludingInactive("MonsterSwitch")->activeSelf(); }
    // Frames stepped until the player has left `from`, at most `limit`.
    int FramesUntilMoved(glm::vec3 from, float frameTime, int limit = 200) {
        for (int frames = 0; frames < limit; ++frames) {
            // One unit is far more than the player shifts when settling on the floor and far less
            // than any ladder's move. The check comes before the step, so a player already moved
            // gives 0, and a result equal to `limit` means no move.
            if (glm::distance(Where(), from) > 1.0f) return frames;
            world.Step(1, frameTime);
        }
        return limit;
    }

    World world;
};

TEST_F(Ladder, TheZoneShowsTheButtonAndOnlyItsOwnLadderActs) {
    Load();
    ClickButton();
    world.StepSeconds(2);
    EXPECT_NEAR(Where().x, 0.0f, 0.01f) << "outside every zone the button does nothing";
    EXPECT_FALSE(MonsterSwitchOn());

    StandAt(14);
    EXPECT_TRUE(ButtonShown());
    // Both ladders share this button. Landing at x = 20 and not at -20 shows that only the zone
    // the player stands in answers it.
    ClickButton();
    world.StepSeconds(2);
    EXPECT_NEAR(glm::distance(Where(), glm::vec3(20, 0.05f, -5)), 0.0f, 0.05f);
    EXPECT_TRUE(MonsterSwitchOn());
}

TEST_F(Ladder, LeavingTheZoneHidesTheButtonAndDisarmsIt) {
    Load();
    StandAt(10);
    ASSERT_TRUE(ButtonShown());
    StandAt(0);
    EXPECT_FALSE(ButtonShown());
    // E is tried after leaving, since the hidden button alone would not prove that the key is dead
    // too.
    world.input().Tap(engine::KeyCode::E);
    world.StepSeconds(2);
    EXPECT_NEAR(Where().x, 0.0f, 0.01f);
}

TEST_F(Ladder, EUsesTheLadderAndTheMoveHidesTheButtonBeforeTheZoneReportsTheLeaving) {
    // Alpha 1 from the start leaves nothing to fade, so a single frame is enough to see the move.
    Load("[0, 0, 0, 1]");
    StandAt(10);
    const glm::quat turned = Player().transform().rotation();
    auto* walker = Player().GetComponent<PlayerCharacterController>();

    world.input().Tap(engine::KeyCode::E);
    world.Step();

    // Already black: moved in that very frame, the walker off until the next fixed step.
    EXPECT_NEAR(glm::distance(Where(), glm::vec3(-20, 0.05f, 5)), 0.0f, 0.05f);
    EXPECT_FALSE(ButtonShown());
    EXPECT_FALSE(walker->enabled());
    // Compared exactly: the move may change the position but must not touch the rotation.
    EXPECT_EQ(Player().transform().rotation(), turned);
    world.Step();
    EXPECT_TRUE(walker->enabled());
}

TEST_F(Ladder, AnAlreadyBlackScreenMovesThePlayerAtOnce) {
    Load("[0, 0, 0, 1]");
    StandAt(10);
    world.Find("LadderA")->SendMessage("Teleport");
    // No frame is stepped after the message, so the move has to happen inside the call itself.
    EXPECT_NEAR(Where().x, -20.0f, 0.01f);
}

TEST(LadderFade, TheFadeOutTakesItsFrameCountAndTheFadeInEndsClear) {
    struct Case {
        float frameTime;
        int frames;
    };
    // The frame counts are not one fixed duration: 64 frames at 1/60 s are about 1.07 s, 29 at
    // 1/30 s about 0.97 s, and a 0.1 s frame finishes in one. A change to how the fade advances
    // changes these numbers.
    for (const Case c : {Case{1.0f / 60.0f, 64}, Case{1.0f / 30.0f, 29}, Case{0.1f, 1}}) {
        SCOPED_TRACE(c.frameTime);
        // A new world for each case, so the black screen is clear again and no earlier move
        // carries over.
        World fresh;
        ASSERT_TRUE(fresh.LoadScene(Scene()));
        fresh.Step(1, c.frameTime);
        fresh.Find("Player")->transform().SetPosition({10, 0.05f, 0});
        fresh.Step(1, c.frameTime);
        const glm::vec3 from = fresh.Find("Player")->transform().position();
        fresh.Find("LadderA")->SendMessage("Teleport");
        int frames = 0;
        while (frames < 200 &&
               glm::distance(fresh.Find("Player")->transform().position(), from) < 1.0f) {
            fresh.Step(1, c.frameTime);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        // Three seconds leave room for the fade back in, even at 0.1 s a frame, which is 30
        // frames.
        fresh.StepSeconds(3, c.frameTime);
        const glm::vec4 color =
            fresh.Find("Canvas/BlackScreen")->GetComponent<engine::Image>()->color;
        EXPECT_TRUE(LadderTeleport::SameColor(color, glm::vec4(0.0f)));
    }
}

TEST_F(Ladder, TheFadeStandsStillWhileTheGameIsPaused) {
    Load();
    StandAt(10);
    const glm::vec3 from = Where();
    ClickButton();
    // Stops partway through the fade: the check below needs it begun, and five frames are far
    // short of the 64 it takes at 60 frames a second.
    world.Step(5);
    const float alpha = Screen().a;
    ASSERT_GT(alpha, 0.0f);

    engine::Time::SetTimeScale(0);
    world.Step(120);
    // Exact equality, since with no time passing the alpha must not creep even slightly over 120
    // frames.
    EXPECT_EQ(Screen().a, alpha);
    EXPECT_LT(glm::distance(Where(), from), 0.1f);

    // The time scale is static state of the engine, so it is put back here, which also lets the
    // fade go on to the move.
    engine::Time::SetTimeScale(1);
    EXPECT_LT(FramesUntilMoved(from, 1.0f / 60.0f), 200);
}

}  // namespace
