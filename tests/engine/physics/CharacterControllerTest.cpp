#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/physics/CharacterController.h"
#include "engine/testing/Testing.h"

using namespace engine;
using engine::testing::World;

namespace {

// A floor at y = 0, a wall along x = 2 (facing -X), a 0.25 step at z 5..7 on the left, a 0.6
// ledge at z 5..7 on the right, a low roof (1.5 above the floor) at x -10..-6, and ramps of
// 30 and 60 degrees rising along +Z at x = -15 and x = -20 (their low ends at z -3.5 and -2).
constexpr const char* kLevel = R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
    {"name": "Wall", "position": [2.5, 2, 0], "components": [{"type": "BoxCollider", "size": [1, 4, 20]}]},
    {"name": "Step", "position": [-2, 0.125, 6], "components": [{"type": "BoxCollider", "size": [2, 0.25, 2]}]},
    {"name": "Ledge", "position": [-5, 0.3, 6], "components": [{"type": "BoxCollider", "size": [2, 0.6, 2]}]},
    {"name": "Roof", "position": [-8, 1.75, 0], "components": [{"type": "BoxCollider", "size": [4, 0.5, 4]}]},
    {"name": "Ramp30", "position": [-15, 1.913, 0], "rotation": [-30, 0, 0], "components": [{"type": "BoxCollider", "size": [3, 0.2, 8]}]},
    {"name": "Ramp60", "position": [-20, 3.414, 0], "rotation": [-60, 0, 0], "components": [{"type": "BoxCollider", "size": [3, 0.2, 8]}]},
    {"name": "Player", "position": [0, 0, 0], "components": [
        {"type": "CharacterController", "center": [0, 1, 0], "height": 2, "radius": 0.4}]}]})";

class Walker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadScene(kLevel)) << world.log().Texts().back();
        player = world.Find("Player");
        controller = player->GetComponent<CharacterController>();
    }
    glm::vec3 At() const { return player->transform().position(); }
    // Moves in frames of 0.05 horizontally with a little gravity.
    void Walk(glm::vec3 direction, int frames) {
        for (int i = 0; i < frames; ++i) {
            controller->Move(direction * 0.05f + glm::vec3(0, -0.1f, 0));
            world.Step(1, 0.02f);
        }
    }
    void Place(glm::vec3 position) {
        controller->SetEnabled(false);
        player->transform().SetPosition(position);
        controller->SetEnabled(true);
    }
    World world;
    GameObject* player = nullptr;
    CharacterController* controller = nullptr;
};

}  // namespace

TEST_F(Walker, StandsOnTheFloorAndReportsGrounded) {
    Walk({0, 0, 0}, 3);
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_NEAR(At().y, 0.0f, 0.02f);
    // Moving up leaves the ground.
    controller->Move({0, 0.5f, 0});
    EXPECT_FALSE(controller->isGrounded());
    EXPECT_NEAR(At().y, 0.5f, 0.02f);
}

TEST_F(Walker, SlidesAlongAWallItWalksInto) {
    // Diagonally into the wall: stopped in x at the wall, keeps going along it.
    Walk(glm::normalize(glm::vec3(1, 0, 1)), 80);
    EXPECT_NEAR(At().x, 2.0f - 0.4f, 0.03f);
    EXPECT_GT(At().z, 2.5f);
    EXPECT_NEAR(At().y, 0.0f, 0.02f);
    EXPECT_TRUE(controller->isGrounded());
}

TEST_F(Walker, ClimbsAStepButNotALedgeAboveItsStepOffset) {
    Place({-2, 0, 3});
    Walk({0, 0, 1}, 60);
    EXPECT_NEAR(At().y, 0.25f, 0.03f);
    EXPECT_GT(At().z, 5.5f);

    Place({-5, 0, 3});
    Walk({0, 0, 1}, 60);
    EXPECT_NEAR(At().y, 0.0f, 0.03f);
    EXPECT_NEAR(At().z, 5.0f - 0.4f, 0.03f);
}

TEST_F(Walker, WalksUpAGentleSlopeButNotASteepOne) {
    Place({-15, 0, -6});
    Walk({0, 0, 1}, 120);
    EXPECT_GT(At().y, 1.5f);
    EXPECT_TRUE(controller->isGrounded());

    Place({-20, 0, -6});
    Walk({0, 0, 1}, 120);
    EXPECT_LT(At().y, 0.35f);
    EXPECT_LT(At().z, -1.5f);
}

TEST_F(Walker, CannotStandUpUnderALowCeiling) {
    // Crouched (1 high), it walks under the roof.
    controller->height = 1.0f;
    controller->center = {0, 0.5f, 0};
    Walk({-1, 0, 0}, 160);
    EXPECT_LT(At().x, -6.5f);
    EXPECT_TRUE(controller->WouldOverlap(2.0f, {0, 1, 0}));
    EXPECT_FALSE(controller->WouldOverlap(1.2f, {0, 0.6f, 0}));
    // Out in the open it may stand.
    Place({0, 0, -5});
    EXPECT_FALSE(controller->WouldOverlap(2.0f, {0, 1, 0}));
}

TEST_F(Walker, APositionSetWhileDisabledSticks) {
    Place({4, 0, 4});  // beyond the wall
    world.Step(2, 0.02f);
    Walk({0, 0, 1}, 2);
    EXPECT_NEAR(At().x, 4.0f, 1e-3f);
    EXPECT_GT(At().z, 4.0f);

    // A disabled controller does not move its object.
    controller->SetEnabled(false);
    controller->Move({1, 0, 0});
    EXPECT_NEAR(At().x, 4.0f, 1e-3f);
}

TEST_F(Walker, ADisplacementThatIsNotANumberIsIgnoredWithAWarning) {
    const glm::vec3 before = At();
    controller->Move({NAN, 0, 1});
    EXPECT_EQ(At(), before);
    const auto warnings = world.log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'Player'"), std::string::npos) << warnings[0];
}
