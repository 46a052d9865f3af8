/*
 * Moves objects through small scenes frame by frame and compares the callbacks their colliders
 * deliver with the exact list expected. A PhysicsProbe on an object writes down what arrives; a
 * test moves something, calls world.Step and then reads the probe's list. Because whole lists are
 * compared, a repeated or extra callback fails just as a missing one does. Tests on the Contacts
 * fixture each get a fresh copy of one floor, zone and player, while the others load scenes of
 * their own. Some tests check where an object ends up as well.
 */
#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/Testing.h"

using namespace engine;
using engine::testing::World;

// The probe exposes no fields: its list of calls is filled at run time and read straight from the
// component. The scenes below create it by its type name, so it is registered in this test
// program.
void PhysicsProbe::Reflect(Reflector<PhysicsProbe>&) {}
FACILITY_REGISTER_IN_PROGRAM(PhysicsProbe)

namespace {

constexpr float kFrame = 0.02f;  // one fixed step per frame

class Contacts : public ::testing::Test {
protected:
    // The zone is centred at z 5 and 2 deep, so it covers z 4 to 6, and x -2 to 2. The player
    // starts at z 0, clear of it, so no pair exists before a test moves something. A failed load
    // returns from here before the lookups.
    void SetUp() override {
        ASSERT_TRUE(world.LoadScene(R"({"objects": [
            {"name": "Floor", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
            {"name": "Zone", "position": [0, 1, 5], "components": [
                {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 2]},
                {"type": "PhysicsProbe"}]},
            {"name": "Player", "position": [0, 0, 0], "components": [
                {"type": "CharacterController", "center": [0, 1, 0]},
                {"type": "PhysicsProbe"}]}]})"))
            << world.log().Texts().back();
        player = world.Find("Player");
        zone = world.Find("Zone");
    }
    // Returns the live list, not a copy, so a test can clear it between two phases. The object
    // must carry a PhysicsProbe.
    std::vector<std::string>& Calls(GameObject* object) {
        return object->GetComponent<PhysicsProbe>()->calls;
    }
    // Walks the player along +Z by `distance` in steps of 0.1 per frame.
    void Walk(float distance) {
        auto* controller = player->GetComponent<CharacterController>();
        // The distance is summed in floats, so 5.0 takes about 50 frames and may end a step to
        // either side. Tests therefore aim for places well inside or outside the zone. The small
        // downward part of the move holds the player to the floor.
        for (float done = 0; done < distance; done += 0.1f) {
            controller->Move({0, -0.05f, distance > 0 ? 0.1f : -0.1f});
            world.Step(1, kFrame);
        }
    }
    World world;
    GameObject* player = nullptr;
    GameObject* zone = nullptr;
};

}  // namespace

TEST_F(Contacts, WalkingInAndOutOfATriggerReportsEachOnceToBothSides) {
    // Ends near z 5, the middle of the zone. The next walk ends near z 10, well past its far side
    // at z 6.
    Walk(5.0f);
    EXPECT_EQ(Calls(zone), std::vector<std::string>{"enter Player"});
    EXPECT_EQ(Calls(player), std::vector<std::string>{"enter Zone"});
    Walk(5.0f);  // through and out the far side
    EXPECT_EQ(Calls(zone), (std::vector<std::string>{"enter Player", "exit Player"}));
    EXPECT_EQ(Calls(player), (std::vector<std::string>{"enter Zone", "exit Zone"}));
    // Ten more frames without movement must add nothing, so an ended pair is not reported again.
    world.Step(10, kFrame);
    EXPECT_EQ(Calls(zone).size(), 2u);
}

TEST_F(Contacts, ATriggerPairEndsWhenOneSideIsDestroyedOrDeactivated) {
    Walk(5.0f);
    ASSERT_EQ(Calls(zone), std::vector<std::string>{"enter Player"});
    // The exit is expected straight after this call, with no step in between. The enter after
    // switching back on may take up to two steps.
    player->SetActive(false);
    EXPECT_EQ(Calls(zone), (std::vector<std::string>{"enter Player", "exit Player"}));
    player->SetActive(true);
    world.Step(2, kFrame);
    EXPECT_EQ(Calls(zone),
              (std::vector<std::string>{"enter Player", "exit Player", "enter Player"}));

    // Emptied so that the exit caused by the destruction stands alone in the list.
    Calls(zone).clear();
    Destroy(*player);
    world.Step(3, kFrame);
    EXPECT_EQ(Calls(zone), std::vector<std::string>{"exit Player"});
}

TEST_F(Contacts, AMovingTriggerMeetsAnotherTriggerButASolidWithoutABodyDoesNot) {
    // A marker that follows the player, as a trigger child without a body of its own.
    GameObject& marker = GameObject::Create("Marker", &player->transform());
    marker.transform().SetLocalPosition({0, 1, 0});
    auto& box = marker.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = glm::vec3(0.2f);
    // A solid collider moved the same way, without a body, does not fire the trigger.
    GameObject& solid = GameObject::Create("Solid", &player->transform());
    solid.transform().SetLocalPosition({0.5f, 1, 0});
    solid.AddComponent<BoxCollider>().size = glm::vec3(0.2f);
    // With the controller off, the player's own capsule does not add an enter, and the transform
    // can be moved directly. Only the two children are left to meet the zone.
    player->GetComponent<CharacterController>()->SetEnabled(false);
    // 80 moves of 0.1 carry the children from z 0 to 8, in and out of the zone. The solid box, at
    // x 0.5, crosses it just as the marker does, so its absence from the list comes from being
    // solid without a body.
    for (int i = 0; i < 80; ++i) {
        player->transform().Translate({0, 0, 0.1f});
        world.Step(1, kFrame);
    }
    EXPECT_EQ(Calls(zone), (std::vector<std::string>{"enter Marker", "exit Marker"}));
}

TEST(Bullets, AFastBulletHitsABoxOnceAndPassesItsShooter) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Target", "position": [0, 0, 20],
         "components": [{"type": "BoxCollider"}, {"type": "PhysicsProbe"}]},
        {"name": "Shooter", "position": [0, 0, 0],
         "components": [{"type": "CapsuleCollider"}, {"type": "PhysicsProbe"}]}]})"));
    GameObject* target = world.Find("Target");
    GameObject* shooter = world.Find("Shooter");

    // Fired from inside the shooter, as a gun held by the player does.
    GameObject& bullet = GameObject::Create("Bullet");
    // Only 0.2 from the shooter's axis, so the two shapes overlap from the first step.
    bullet.transform().SetPosition({0, 0, 0.2f});
    bullet.AddComponent<SphereCollider>().radius = 0.05f;
    auto& body = bullet.AddComponent<Rigidbody>();
    body.useGravity = false;
    // At 100 units a second and 0.02 seconds a step the bullet covers 2 units a step, twice the
    // depth of the target. Testing only the end position of each step could miss such a box.
    body.SetVelocity({0, 0, 100});
    bullet.AddComponent<PhysicsProbe>();
    // Both colliders must exist before the pair can be named here. Without this call the overlap
    // at the start could be reported as a hit on the shooter.
    Physics::IgnoreCollision(*bullet.GetComponent<Collider>(), *shooter->GetComponent<Collider>());

    // The target's face is at z 19.5, about ten steps away. The remaining steps give a second hit
    // time to show up, and the lists below allow just one.
    world.Step(30, kFrame);
    EXPECT_EQ(target->GetComponent<PhysicsProbe>()->calls, std::vector<std::string>{"hit Bullet"});
    EXPECT_EQ(bullet.GetComponent<PhysicsProbe>()->calls, std::vector<std::string>{"hit Target"});
    EXPECT_TRUE(shooter->GetComponent<PhysicsProbe>()->calls.empty());
    // It bounced off instead of passing through.
    EXPECT_LT(bullet.transform().position().z, 20.0f);
}

// Counterpart of the test above: the same kind of capsule does report a bullet when the pair is
// not ignored, so the empty list there is the work of IgnoreCollision. The capsule at z 3 is
// reached within the first two steps, at 2 units each.
TEST(Bullets, WithoutTheIgnoreTheShooterIsHit) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Shooter", "position": [0, 0, 3],
         "components": [{"type": "CapsuleCollider"}, {"type": "PhysicsProbe"}]}]})"));
    GameObject& bullet = GameObject::Create("Bullet");
    bullet.AddComponent<SphereCollider>().radius = 0.05f;
    bullet.AddComponent<Rigidbody>().SetVelocity({0, 0, 100});
    world.Step(10, kFrame);
    EXPECT_EQ(world.Find("Shooter")->GetComponent<PhysicsProbe>()->calls,
              std::vector<std::string>{"hit Bullet"});
}

TEST_F(Contacts, ACharacterDoesNotMeetItsOwnColliders) {
    // A trigger and a solid box beside the player's own capsule.
    auto& sense = player->AddComponent<BoxCollider>();
    sense.isTrigger = true;
    sense.center = {0, 1, 0};
    player->AddComponent<BoxCollider>().center = {0, 1, 0.3f};
    // And a part it carries, in front of it.
    GameObject& gun = GameObject::Create("Gun", &player->transform());
    gun.transform().SetLocalPosition({0, 1, 0.6f});
    gun.AddComponent<BoxCollider>().size = glm::vec3(0.3f);
    // The trigger, the solid box and the gun all overlap or touch the space of the player's
    // capsule at this point, yet none may produce a callback on the player.
    world.Step(2, kFrame);
    EXPECT_TRUE(Calls(player).empty());
    Walk(2.0f);  // the solid box does not hold the capsule back
    EXPECT_GT(player->transform().position().z, 1.9f);
}

TEST(Bodies, GravityPullsASimulatedBodyOntoTheFloorAndKinematicOnesStay) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Crate", "position": [0, 3, 0],
         "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 2}]},
        {"name": "Lift", "position": [4, 3, 0],
         "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true}]}]})"));
    // 150 steps are 3 seconds, time for the crate to fall and settle. It is 1 high, so it rests
    // with its centre at 0.5; the lift must keep its height of 3.
    world.Step(150, kFrame);
    EXPECT_NEAR(world.Find("Crate")->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(world.Find("Lift")->transform().position().y, 3.0f, 1e-4f);
}

TEST(SceneSwitch, AnObjectThatSurvivesTheLoadGetsTheExitOfWhatWasUnloaded) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Zone", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "PhysicsProbe"}]},
        {"name": "Player", "position": [0, 0, 0], "components": [
            {"type": "CharacterController", "center": [0, 1, 0]}, {"type": "PhysicsProbe"}]}]})"));
    GameObject* zone = world.Find("Zone");
    // Has to come before the second load, which would otherwise take the zone away with its scene.
    // The zone pointer is used again afterwards.
    DontDestroyOnLoad(*zone);
    world.Step(2, kFrame);
    ASSERT_EQ(zone->GetComponent<PhysicsProbe>()->calls, std::vector<std::string>{"enter Player"});
    // The new scene is empty, so the player goes while it still stands inside the zone. The zone
    // must hear of that as an ordinary exit.
    ASSERT_TRUE(world.LoadScene(R"({"objects": []})", "Next"));
    world.Step(2, kFrame);
    EXPECT_EQ(zone->GetComponent<PhysicsProbe>()->calls,
              (std::vector<std::string>{"enter Player", "exit Player"}));
}

// A kinematic capsule trigger (as an enemy carries) passing through shapes of every kind meets
// each once on the way in and once on the way out.
TEST(Bodies, AKinematicCapsuleTriggerMeetsEveryKindOfShapeOnceInAndOnceOut) {
    const char* const others[] = {
        R"({"type": "BoxCollider", "size": [2, 2, 2]})",
        R"({"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true})",
        R"({"type": "SphereCollider", "radius": 1})",
        R"({"type": "CapsuleCollider", "radius": 0.5, "height": 3, "direction": 2})",
    };
    for (const char* other : others) {
        SCOPED_TRACE(other);
        // A fresh world for each shape keeps contacts and probe entries of one round out of the
        // next.
        World world;
        ASSERT_TRUE(world.LoadScene(std::string(R"({"objects": [
            {"name": "Other", "position": [0, 0, 0], "components": [)") +
                                    other + R"(]},
            {"name": "Walker", "position": [-4, 0, 0], "components": [
                {"type": "CapsuleCollider", "isTrigger": true},
                {"type": "Rigidbody", "isKinematic": true}, {"type": "PhysicsProbe"}]}]})"));
        GameObject* walker = world.Find("Walker");
        // The walker goes from x -4 to 4. The other shapes reach at most 1 from the origin along
        // x, so it starts and ends clear of each of them.
        for (int i = 0; i < 80; ++i) {
            walker->transform().Translate({0.1f, 0, 0});
            world.Step(1, kFrame);
        }
        EXPECT_EQ(walker->GetComponent<PhysicsProbe>()->calls,
                  (std::vector<std::string>{"enter Other", "exit Other"}));
    }
}
