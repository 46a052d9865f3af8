#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/testing/Testing.h"
#include "kit/Health.h"
#include "kit/PlayerCharacterController.h"
#include "kit/PlayerInputHandler.h"

using engine::testing::World;

namespace {

// A floor at y = 0 and the player standing on it at the origin, looking along +Z.
std::string PlayerScene(const std::string& playerPosition = "[0, 0, 0]") {
    return R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [200, 1, 200]}]},
        {"name": "Player", "tag": "Player", "position": )" +
           playerPosition + R"(, "components": [
            {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "PlayerInputHandler"},
            {"type": "Health", "MaxHealth": 100},
            {"type": "PlayerCharacterController", "PlayerCamera": "Player/Camera",
             "RotationSpeed": 200, "KillHeight": -10}],
         "children": [{"name": "Camera"}]}]})";
}

struct Player : ::testing::Test {
    void Load(const std::string& scene) {
        ASSERT_TRUE(world.LoadScene(scene)) << world.log().Texts().back();
        player = world.Find("Player");
        camera = world.Find("Player/Camera");
        input = player->GetComponent<PlayerInputHandler>();
        controller = player->GetComponent<PlayerCharacterController>();
        health = player->GetComponent<Health>();
        world.Step(10);
    }
    void SetUp() override { Load(PlayerScene()); }
    // One frame with this drag, then no drag.
    void Drag(glm::vec2 pixels) {
        input->LookAxis = pixels;
        world.Step();
        input->LookAxis = {0, 0};
    }
    float Yaw() const { return player->transform().eulerAngles().y; }
    float Pitch() const {
        float x = camera->transform().localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
    glm::vec3 At() const { return player->transform().position(); }

    World world;
    engine::GameObject* player = nullptr;
    engine::GameObject* camera = nullptr;
    PlayerInputHandler* input = nullptr;
    PlayerCharacterController* controller = nullptr;
    Health* health = nullptr;
};

}  // namespace

TEST_F(Player, AHundredPixelDragTurnsFortyDegreesInThatFrame) {
    ASSERT_FLOAT_EQ(input->LookSensitivity, 0.2f);
    Drag({100, 0});
    EXPECT_NEAR(Yaw(), 40.0f, 1e-3f);
    world.Step(5);  // the turn is per frame, not per second: no drag, no more turning
    EXPECT_NEAR(Yaw(), 40.0f, 1e-3f);
    Drag({-50, 0});
    EXPECT_NEAR(Yaw(), 20.0f, 1e-3f);
    EXPECT_NEAR(Pitch(), 0.0f, 1e-3f);
}

TEST_F(Player, PitchFollowsTheDragAndNeverPassesEightyNineDegrees) {
    Drag({0, 50});  // upward drag looks up: a negative pitch
    EXPECT_NEAR(Pitch(), -20.0f, 1e-3f);
    for (int i = 0; i < 20; ++i) Drag({0, 10000});
    EXPECT_NEAR(Pitch(), -89.0f, 1e-3f);
    Drag({0, -100});  // back down at once, not after unwinding the excess
    EXPECT_NEAR(Pitch(), -49.0f, 1e-3f);
    for (int i = 0; i < 20; ++i) Drag({0, -10000});
    EXPECT_NEAR(Pitch(), 89.0f, 1e-3f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
}

TEST_F(Player, WalksAlongItsOwnFacing) {
    input->MoveAxis = {0, 1};
    world.StepSeconds(1.0f);
    EXPECT_GT(At().z, 7.0f);  // 10 units a second once up to speed
    EXPECT_LT(At().z, 10.5f);
    EXPECT_NEAR(At().x, 0.0f, 0.01f);
    EXPECT_NEAR(At().y, 0.0f, 0.05f);
    EXPECT_TRUE(controller->IsGrounded());

    input->MoveAxis = {0, 0};
    world.StepSeconds(0.5f);
    const glm::vec3 stopped = At();
    Drag({225, 0});  // a quarter turn to the right: forward is now +X
    input->MoveAxis = {0, 1};
    world.StepSeconds(1.0f);
    EXPECT_GT(At().x - stopped.x, 7.0f);
    EXPECT_NEAR(At().z, stopped.z, 0.3f);
}

TEST_F(Player, FallsUnderGravityOntoTheFloor) {
    Load(PlayerScene("[0, 3, 0]"));
    EXPECT_LT(At().y, 3.0f);
    world.StepSeconds(1.5f);
    EXPECT_NEAR(At().y, 0.0f, 0.05f);
    EXPECT_TRUE(controller->IsGrounded());
}

// Space is the desktop key that saves; it must not also jolt the player off the floor.
TEST_F(Player, SpaceDoesNotJump) {
    ASSERT_TRUE(controller->IsGrounded());
    world.input().Tap(engine::KeyCode::Space);
    world.Step(10);
    EXPECT_NEAR(At().y, 0.0f, 0.01f);
    EXPECT_FALSE(engine::Input::GetButtonDown("Jump"));
}

TEST_F(Player, CrouchRequestIsConsumedOnceAndStandingUpWaitsForHeadroom) {
    auto* capsule = player->GetComponent<engine::CharacterController>();
    input->IsCrouching = true;
    world.Step();
    EXPECT_FALSE(input->IsCrouching);
    EXPECT_TRUE(controller->IsCrouching());
    world.StepSeconds(1.0f);  // the request is gone: no toggling back
    EXPECT_TRUE(controller->IsCrouching());
    EXPECT_NEAR(capsule->height, 0.9f, 0.01f);
    EXPECT_NEAR(camera->transform().localPosition().y, 0.9f * 0.9f, 0.01f);

    // A low ceiling over the crouched player: standing up fails and the stance stays.
    engine::GameObject& roof = engine::GameObject::Create("Roof");
    roof.transform().SetPosition({0, 1.4f, 0});
    roof.AddComponent<engine::BoxCollider>().size = {4, 0.2f, 4};
    world.Step();
    input->IsCrouching = true;
    world.Step();
    EXPECT_FALSE(input->IsCrouching);
    EXPECT_TRUE(controller->IsCrouching());

    engine::Destroy(roof);
    world.Step();
    input->IsCrouching = true;
    world.Step();
    EXPECT_FALSE(controller->IsCrouching());
    world.StepSeconds(1.0f);
    EXPECT_NEAR(capsule->height, 1.8f, 0.01f);
}

TEST_F(Player, BelowTheKillHeightDiesOnce) {
    Load(PlayerScene("[50, -20, 0]"));  // off the floor, below -10
    EXPECT_TRUE(health->IsDead());
    EXPECT_TRUE(controller->IsDead());
    world.Step(30);
    int deaths = 0;
    for (const auto& text : world.log().Texts())
        if (text == "deades") ++deaths;
    EXPECT_EQ(deaths, 1);
}

// The shipped level lists the controller before the components it requires: they are the
// listed ones, not defaults beside them (a second, default Health took the monster's damage
// and died beside the listed one, so one death was logged twice).
TEST_F(Player, RequiredComponentsListedAfterTheControllerAreTheListedOnes) {
    Load(R"({"objects": [{"name": "Player", "components": [
        {"type": "PlayerCharacterController", "PlayerCamera": "Player/Camera"},
        {"type": "CharacterController", "radius": 0.3},
        {"type": "PlayerInputHandler"},
        {"type": "Health", "MaxHealth": 100}],
        "children": [{"name": "Camera"}]}]})");
    ASSERT_EQ(player->GetComponents<Health>().size(), 1u);
    EXPECT_EQ(player->GetComponents<engine::CharacterController>().size(), 1u);
    EXPECT_EQ(player->GetComponents<PlayerInputHandler>().size(), 1u);
    EXPECT_FLOAT_EQ(health->MaxHealth, 100);
    EXPECT_FLOAT_EQ(player->GetComponent<engine::CharacterController>()->radius, 0.3f);
    world.log().Clear();
    player->SendMessage("Kill");
    EXPECT_EQ(world.log().Texts(), std::vector<std::string>{"deades"});

    // Not listed at all: the controller still gets its own.
    Load(R"({"objects": [{"name": "Player", "components": [
        {"type": "PlayerCharacterController", "PlayerCamera": "Player/Camera"}],
        "children": [{"name": "Camera"}]}]})");
    EXPECT_EQ(player->GetComponents<Health>().size(), 1u);
    EXPECT_EQ(player->GetComponents<engine::CharacterController>().size(), 1u);
}

TEST_F(Player, EnemyBodiesTakeFiftyEachTimeTheyTouch) {
    engine::GameObject& monster = engine::GameObject::Create("Monster");
    monster.tag = "enemy";
    monster.transform().SetPosition({0, 1, 5});
    auto& body = monster.AddComponent<engine::BoxCollider>();
    body.isTrigger = true;
    engine::GameObject& crate = engine::GameObject::Create("Crate");
    crate.transform().SetPosition({0, 1, -5});
    crate.AddComponent<engine::BoxCollider>().isTrigger = true;
    world.Step(3);

    crate.transform().SetPosition({0, 1, 0});  // an untagged trigger does nothing
    world.Step(3);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 100);

    monster.transform().SetPosition({0, 1, 0});
    world.Step(3);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 50);
    world.Step(30);  // staying in contact is not a new touch
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 50);

    monster.transform().SetPosition({0, 1, 5});
    world.Step(3);
    monster.transform().SetPosition({0, 1, 0});
    world.Step(3);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 0);
    EXPECT_TRUE(controller->IsDead());
}

TEST_F(Player, DisabledControllerDoesNoPerFrameWork) {
    controller->SetEnabled(false);
    input->LookAxis = {100, 0};
    input->IsCrouching = true;
    world.Step(3);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
    EXPECT_TRUE(input->IsCrouching);  // still pending for when it is enabled again
    controller->SetEnabled(true);
    input->LookAxis = {0, 0};
    world.Step();
    EXPECT_TRUE(controller->IsCrouching());
}

TEST_F(Player, ASolidEnemyBodyBumpingThePlayerIsNotATouchThatHurts) {
    engine::GameObject& monster = engine::GameObject::Create("Monster");
    monster.tag = "enemy";
    monster.transform().SetPosition({0, 1, 3});
    monster.AddComponent<engine::BoxCollider>();
    world.Step(3);
    input->MoveAxis = {0, 1};  // walk into it
    world.StepSeconds(1.0f);
    EXPECT_LT(At().z, 2.6f);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 100);
}
