/*
 * Kills the player in a small scene loaded from disk and follows the end-of-game flow: fade,
 * falling volume, then a reload of the same scene. Time advances only through fixed steps, so the
 * moment of the reload can be checked to within a frame or two.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/audio/AudioMixer.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/CanvasGroup.h"
#include "kit/AudioUtility.h"
#include "kit/GameFlowManager.h"
#include "kit/Health.h"

using engine::testing::World;

namespace {

// Twenty frames make a second, so the three-second delay spans sixty frames.
constexpr float kFrame = 0.05f;

// The game scene reduced to a player on a floor, the end-of-game flow and its black fade.
constexpr const char* kGameScene = R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Player", "components": [
        {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "PlayerInputHandler"}, {"type": "Health", "MaxHealth": 100},
        {"type": "PlayerCharacterController"}]},
    {"name": "Fade", "active": false, "components": [{"type": "CanvasGroup", "alpha": 0}]},
    {"name": "Flow", "components": [{"type": "GameFlowManager", "EndSceneLoadDelay": 3,
        "EndGameFadeCanvasGroup": "Fade"}]}]})";

struct Death : ::testing::Test {
    void SetUp() override {
        // The scene goes into a file because the flow loads it again by name; both files are
        // written before the world opens the folder.
        content.Write("build.json", R"({"scenes": ["Game"]})")
            .Write("scenes/Game.json", kGameScene);
        world = std::make_unique<World>(content.root);
        ASSERT_TRUE(world->LoadSceneFile("Game")) << world->log().Texts().back();
        world->Step(2, kFrame);
    }
    // Declared before the world so that it is destroyed after it.
    engine::testing::ContentFolder content;
    std::unique_ptr<World> world;
};

}  // namespace

TEST_F(Death, FadesOutThenReloadsTheGameSceneAfterTheDelay) {
    // A Ref turns false once its object is destroyed, which is how the reload is detected; a plain
    // pointer would dangle.
    const engine::Ref<engine::GameObject> oldPlayer = world->Find("Player");
    auto* fade = world->FindIncludingInactive("Fade")->GetComponent<engine::CanvasGroup>();
    auto* flow = world->Find("Flow")->GetComponent<GameFlowManager>();
    Health::Instance->Kill();
    EXPECT_TRUE(flow->GameIsEnding());
    EXPECT_TRUE(fade->gameObject().activeSelf());

    world->Step(30, kFrame);  // 1.5 of the 3 seconds
    // Half the delay has passed: 1.5 / 3 gives alpha 0.5, while the volume has dropped from 1 to
    // 0.5.
    EXPECT_NEAR(fade->alpha, 0.5f, 1e-3f);
    EXPECT_NEAR(AudioUtility::GetMasterVolume(), 0.5f, 1e-3f);

    world->Step(29, kFrame);  // just short of the delay: still the same scene
    EXPECT_TRUE(oldPlayer);
    // Frames 60 and 61 carry the time from 2.95 past 3 seconds, with one frame to spare for
    // rounding.
    world->Step(2, kFrame);
    EXPECT_FALSE(oldPlayer);
    ASSERT_NE(world->Find("Player"), nullptr);
    world->Step(1, kFrame);
    ASSERT_TRUE(Health::Instance);
    EXPECT_FALSE(Health::Instance->IsDead());
    EXPECT_FLOAT_EQ(Health::Instance->CurrentHealth(), 100);
    EXPECT_FALSE(world->FindIncludingInactive("Fade")->activeSelf());
    EXPECT_NEAR(AudioUtility::GetMasterVolume(), 1.0f, 1e-4f);  // the new flow's start
}

TEST_F(Death, NoDelayReloadsInTheNextFrameWithoutDividingByZero) {
    world->Find("Flow")->GetComponent<GameFlowManager>()->EndSceneLoadDelay = 0;
    const engine::Ref<engine::GameObject> oldPlayer = world->Find("Player");
    Health::Instance->Kill();
    // A single frame must be enough for the reload when the delay is zero.
    world->Step(1, kFrame);
    EXPECT_FALSE(oldPlayer);
}
