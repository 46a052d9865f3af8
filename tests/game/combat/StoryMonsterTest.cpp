/*
 * Drives the monster through patrol, chase, attack and decoy states by moving the player along the
 * x axis and stepping frames. Load builds the scene and must run first, since it creates the world
 * and fills the pointers the tests read. PlayerAt then sets a distance and lets the monster react,
 * after which the tests check the agent's destination, the animator flags and the number of
 * missing-sound warnings in the log. That log builds up over a test, so scream counts are totals
 * since Load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "game/combat/EnemyAI.h"
#include "game/controls/PlayerJoystickController.h"

using engine::testing::World;

namespace {

// The story monster standing still (speed 0) at the origin of a floor, two patrol points, and
// a player the test places at chosen distances. Screams are counted by the registry's warning
// for a name it lacks, which is what Play leaves in the log.
struct StoryMonster : ::testing::Test {
    // Both arguments are spliced into the JSON as raw text, so a non-empty one must begin with a
    // comma. monsterFields lands inside the EnemyAI component, extra after the Monster object.
    void Load(const std::string& monsterFields = "", const std::string& extra = "") {
        content.Write("animators/Monster.json",
                      R"({"parameters": {"isIdle": "bool", "isRun": "bool",
            "isAttack": "bool", "isScream": "bool"}, "default": "Run", "states": [{"name": "Run"}],
            "transitions": []})");
        world = std::make_unique<World>(content.root);
        ASSERT_TRUE(world->LoadScene(
            R"({"settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8}},
            "objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
            {"name": "Sounds", "components": [{"type": "AudioManager2", "sounds": []}]},
            {"name": "Player", "position": [9, 0, 0]},
            {"name": "P0", "position": [-6, 0, 0]},
            {"name": "P1", "position": [-6, 0, 6]},
            {"name": "Monster", "components": [
                {"type": "NavMeshAgent", "speed": 0},
                {"type": "Animator", "controller": "animators/Monster.json"},
                {"type": "EnemyAI", "playerTarget": "Player", "patrolTarget": ["P0", "P1"])" +
            monsterFields + R"(}]})" + extra + "]}"))
            << world->log().Texts().back();
        monster = world->Find("Monster")->GetComponent<EnemyAI>();
        agent = world->Find("Monster")->GetComponent<engine::NavMeshAgent>();
        world->Step();
    }
    // The monster stays at the origin, so the player's x is also the distance between them:
    // PlayerAt(7) should give disctnce 7.
    void PlayerAt(float distance, int frames = 3) {
        world->Find("Player")->transform().SetPosition({distance, 0, 0});
        world->Step(frames);
    }
    int Count(const std::string& sound) {
        int count = 0;
        // The whole line is compared, so counting "scream" does not pick up warnings for
        // "scream_hi".
        for (const std::string& line : world->log().Texts())
            count += line == "Sound: " + sound + " not found";
        return count;
    }
    bool State(const char* flag) {
        return world->Find("Monster")->GetComponent<engine::Animator>()->GetBool(flag);
    }

    // Declared before world, so it is destroyed after it and the content folder outlives the world
    // that reads from it.
    engine::testing::ContentFolder content;
    std::unique_ptr<World> world;
    EnemyAI* monster = nullptr;
    engine::NavMeshAgent* agent = nullptr;
};

TEST_F(StoryMonster, StartsOnItsPatrolAndScreamsOncePerApproach) {
    Load();
    EXPECT_EQ(EnemyAI::inctanse.get(), monster);
    EXPECT_NEAR(agent->destination().x, -6, 0.5);  // the first patrol point
    EXPECT_TRUE(State("isRun"));
    PlayerAt(9);
    EXPECT_EQ(Count("scream_hi"), 0);
    PlayerAt(7);
    EXPECT_EQ(Count("scream_hi"), 1);
    EXPECT_NEAR(agent->destination().x, 7, 0.5);  // chasing
    EXPECT_NEAR(monster->disctnce, 7, 0.05);
    PlayerAt(1.5f);
    EXPECT_TRUE(State("isAttack"));
    EXPECT_FALSE(State("isRun"));
    EXPECT_FALSE(State("isIdle"));
    PlayerAt(7);
    EXPECT_EQ(Count("scream_hi"), 2);  // a new approach after being within 2 units
    EXPECT_TRUE(State("isRun"));
}

TEST_F(StoryMonster, LeavingTheChaseWithoutArrivingKeepsTheScreamSpent) {
    Load();
    PlayerAt(7);
    // At 9 the monster gives up the chase without the player having come within 2 units, so the
    // return to 6 adds no second scream.
    PlayerAt(9);
    PlayerAt(6);
    EXPECT_EQ(Count("scream_hi"), 1);
}

TEST_F(StoryMonster, ADecoyApproachScreamsOnceThenChasesOnlyWithinFive) {
    Load(R"(, "isFake": true)");
    PlayerAt(1.5f);
    EXPECT_EQ(Count("scream"), 1);
    EXPECT_FALSE(monster->isFake);
    EXPECT_FLOAT_EQ(monster->targeFind, 5);
    // A single frame, because the approach above has already used up the decoy state.
    PlayerAt(1.5f, 1);
    EXPECT_TRUE(State("isAttack"));  // the next frame within 2 units is an attack
    // A distance of 7 starts a chase in the other tests, but here targeFind has dropped to 5.
    PlayerAt(7);
    EXPECT_NE(agent->destination().x, 7);  // beyond five: no chase
    PlayerAt(4);
    EXPECT_NEAR(agent->destination().x, 4, 0.5);
    EXPECT_EQ(Count("scream"), 1);
}

TEST_F(StoryMonster, AnEmptyPatrolLeavesTheAgentAndTheChaseStillWorks) {
    // This repeats a key Load already wrote; the test relies on the later, empty list replacing P0
    // and P1.
    Load(R"(, "patrolTarget": [])");
    PlayerAt(7);
    EXPECT_NEAR(agent->destination().x, 7, 0.5);
    PlayerAt(12);
    EXPECT_NEAR(agent->destination().x, 7, 0.5);  // keeps the last chase destination
}

TEST_F(StoryMonster, TheDecoyLastsOnlyWhileThePlayerCrouches) {
    Load(R"(, "isFake": true)",
         R"(, {"name": "Decoy", "position": [3, 0, 3], "components": [{"type": "FakeTarget"}]},
              {"name": "Controls", "components": [{"type": "PlayerJoystickController", "isCrouch": true}]})");
    world->Step(5);
    ASSERT_NE(world->Find("Decoy"), nullptr);
    EXPECT_TRUE(monster->isFake);
    // One frame after standing up, the decoy object is gone and the monster's target is the player
    // again.
    PlayerJoystickController::instance->isCrouch = false;
    world->Step();
    EXPECT_EQ(world->Find("Decoy"), nullptr);
    EXPECT_FALSE(monster->isFake);
    EXPECT_EQ(monster->target.get(), &world->Find("Player")->transform());
}

}  // namespace
