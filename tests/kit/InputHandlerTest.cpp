/*
 * Checks how the player's input handler picks its look sensitivity, answers a crouch request and
 * turns raw axes into move and look values. A helper loads a one-object scene and hands out its
 * handler; the tests then write the handler's public fields and read its getters without stepping
 * a frame.
 */
#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "engine/testing/Testing.h"
#include "kit/PlayerInputHandler.h"

using engine::testing::World;

namespace {

constexpr const char* kHandlerScene = R"({"objects": [{"name": "Player", "components": [
    {"type": "PlayerInputHandler", "LookSensitivity": 5}]}]})";

PlayerInputHandler& LoadHandler(World& world) {
    // EXPECT is used because the fatal ASSERT macros need a function returning void.
    EXPECT_TRUE(world.LoadScene(kHandlerScene));
    return *world.Find("Player")->GetComponent<PlayerInputHandler>();
}

}  // namespace

TEST(PlayerInputHandler, SensitivityComesFromThePreferenceOrDefaultsOnCreation) {
    World world;
    // This first load needs a start with no stored sensitivity; the second one finds 0.7 stored.
    EXPECT_FLOAT_EQ(LoadHandler(world).LookSensitivity, 0.2f);  // the scene's 5 is replaced
    engine::PlayerPrefs::SetFloat("sensitivity", 0.7f);
    EXPECT_FLOAT_EQ(LoadHandler(world).LookSensitivity, 0.7f);
}

TEST(PlayerInputHandler, CrouchRequestIsAnsweredExactlyOnce) {
    World world;
    PlayerInputHandler& handler = LoadHandler(world);
    EXPECT_FALSE(handler.GetCrouchInputDownMobile());
    handler.IsCrouching = true;
    EXPECT_TRUE(handler.GetCrouchInputDownMobile());
    EXPECT_FALSE(handler.IsCrouching);
    EXPECT_FALSE(handler.GetCrouchInputDownMobile());
}

TEST(PlayerInputHandler, MoveInputIsShortenedToLengthOneAndLookIsScaledPixels) {
    World world;
    PlayerInputHandler& handler = LoadHandler(world);
    struct Case {
        glm::vec2 axis;
        glm::vec3 move;
    };
    for (const Case& c :
         {Case{{0.5f, -0.25f}, {0.5f, 0, -0.25f}}, Case{{1, 1}, {0.70710678f, 0, 0.70710678f}},
          Case{{0, -3}, {0, 0, -1}}, Case{{0, 0}, {0, 0, 0}}}) {
        // The axis y becomes move z. (1, 1) has length 1.414 and shrinks to 0.707 each, while
        // (0.5, -0.25) is shorter than one and stays; zero must not be divided by its length.
        handler.MoveAxis = c.axis;
        const glm::vec3 move = handler.GetMoveInput();
        EXPECT_NEAR(move.x, c.move.x, 1e-5f);
        EXPECT_NEAR(move.y, 0, 1e-6f);
        EXPECT_NEAR(move.z, c.move.z, 1e-5f);
    }
    handler.LookSensitivity = 0.2f;
    handler.LookAxis = {100, 50};
    // 100 pixels * 0.2 * 0.01 = 0.2; vertically 50 * 0.2 * 0.01 = 0.1, with the sign turned.
    EXPECT_FLOAT_EQ(handler.GetLookInputsHorizontal(), 0.2f);
    EXPECT_FLOAT_EQ(handler.GetLookInputsVertical(), -0.1f);  // upward drag: negative pitch
}
