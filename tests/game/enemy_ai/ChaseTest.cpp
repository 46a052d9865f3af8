/*
 * Follows an enemy from noticing the player to its own removal: chase, strike, blindness after the
 * player's death, giving up, hearing and dying. Each test places the player at a chosen distance,
 * lets the enemy draw its conclusions frame by frame and reads its flags, label and navigation
 * agent. The player's health is one static value shared by all enemies, so the order in which they
 * run within a frame matters. Several checks turn on exactly one frame, because a flag is often
 * raised in one frame and acted on in the next.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "EnemyLevel.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemy_ai/EnemyRadar.h"

using enemytest::AgentSpec;
using enemytest::EnemyLevel;
using Tarvel::Kestra::HealthAndDamage::PlayerHealthManager;

namespace {

// A guard at the origin facing +z, who always hits the player from 5 m.
AgentSpec Guard(const std::string& extra = "") {
    // Equal limits make the drawn attack distance exactly 5. The extra fields are joined with a
    // comma only if there are some, which keeps the text valid JSON.
    AgentSpec agentSpec;
    agentSpec.data =
        R"("enemyBehavior": "Standing", "minAttackDistance": 5, "maxAttackDistance": 5)";
    if (!extra.empty()) agentSpec.data += ", " + extra;
    return agentSpec;
}

}  // namespace

TEST(EnemyChase, SeesRunsStrikesWithinTheDelayAndGoesBlindWhenThePlayerDies) {
    EnemyLevel level;
    AgentSpec guard = Guard(R"("runSpeed": 4, "playerTakeDamageValue": 40)");
    // Its eyes: the enemy's own mesh stands in for them.
    guard.enemyComponents = R"({"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                               {"type": "Tarvel.Kestra.Enemy.EnemyEyes"})";
    // 10 m is inside the default sight of 12 m and outside the attack distance of 5 m, so the
    // enemy has to run before it can strike.
    ASSERT_TRUE(level.Load({0, 0, 10}, {guard}));
    auto* enemy = level.Enemy();
    const auto* eyes = level.world.Find("Agent/Enemy")->GetComponent<engine::MeshRenderer>();
    level.world.Step(2);  // seen in the first frame, chased from the second
    EXPECT_TRUE(eyes->enabled());
    EXPECT_TRUE(enemy->playerDetected);
    EXPECT_EQ(enemy->StateLabel(), "Chase");
    EXPECT_FLOAT_EQ(level.Agent()->speed, 4);
    // The chase stops at the attack distance, not at the 1 m used on patrol.
    EXPECT_FLOAT_EQ(level.Agent()->stoppingDistance, 5);

    // Within attack distance along the path: a strike is pending and lands 0.8 to 1.6 s later.
    ASSERT_TRUE(level.StepUntil([&] { return enemy->HasStrikePending(); }, 5));
    EXPECT_EQ(enemy->StateLabel(), "Attack");
    const double strikeStarted = level.Now();
    ASSERT_TRUE(level.StepUntil([&] { return PlayerHealthManager::currentPlayerHealth < 100; }, 2));
    const double delay = level.Now() - strikeStarted;
    // The health is read once per frame, so a strike can show up to 1/60 s late. The lower limit
    // only allows for rounding.
    EXPECT_GE(delay, 0.8 - 1e-3);
    EXPECT_LE(delay, 1.6 + 1.0 / 60);
    // One strike of 40 from the full 100 leaves 60, which also shows that the strike landed once
    // and not in several frames.
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, 60);

    // Strikes go on until the health is gone; the next frame restores it and blinds the enemy.
    ASSERT_TRUE(level.StepUntil([&] { return PlayerHealthManager::currentPlayerHealth <= 0; }, 5));
    // Whichever enemy sees the empty health first refills it, so the death is visible for this one
    // step only.
    level.world.Step();
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, 100);
    EXPECT_TRUE(enemy->IsRetreating());
    EXPECT_FALSE(enemy->playerDetected);
    // A search by path does not return a sensor that is switched off, so the checks below reach it
    // through the enemy.
    EXPECT_FALSE(level.world.Find("Agent/Enemy/EnemyRadar"));
    EXPECT_EQ(enemy->StateLabel(), "Blind");
    EXPECT_FALSE(eyes->enabled());

    // Blind for 10 s with the player standing near, then back home with its sensor on.
    level.world.StepSeconds(9.9f);
    // 9.9 s and then 0.2 s more put the end of the blindness between 9.9 and 10.1 s.
    EXPECT_TRUE(enemy->IsRetreating());
    EXPECT_FALSE(enemy->playerDetected);
    EXPECT_FALSE(enemy->Sensor()->activeSelf());
    level.world.StepSeconds(0.2f);
    EXPECT_FALSE(enemy->IsRetreating());
    EXPECT_TRUE(enemy->Sensor()->activeSelf());
    EXPECT_TRUE(eyes->enabled());
    // The enemy used the blind time to walk back, so it is near its start and not beside the
    // player.
    EXPECT_LT(
        glm::distance(level.world.Find("Agent/Enemy")->transform().position(), glm::vec3(0, 0, 0)),
        1.5f);
}

TEST(EnemyChase, OnlyTheFirstOfTwoAttackersSeesThePlayersDeath) {
    EnemyLevel level;
    AgentSpec second = Guard();
    second.name = "Second";
    second.position = {2, 0, 0};
    ASSERT_TRUE(level.Load({1, 0, 6}, {Guard(), second}));
    level.world.Step(2);
    // Both must be chasing beforehand, or the second could miss the death simply because it was
    // not attacking.
    ASSERT_TRUE(level.Enemy()->playerDetected && level.Enemy("Second")->playerDetected);
    PlayerHealthManager::currentPlayerHealth = 0;
    // The first enemy reads 0, retreats and restores 100 within its own update. The second runs
    // later in the same frame, reads 100 and carries on.
    level.world.Step();
    EXPECT_TRUE(level.Enemy()->IsRetreating());
    EXPECT_FALSE(level.Enemy("Second")->IsRetreating());
    EXPECT_TRUE(level.Enemy("Second")->playerDetected);
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, 100);
}

TEST(EnemyChase, AChaseWhosePathOutgrowsTheRetreatDistanceIsGivenUpTheFrameAfter) {
    EnemyLevel level;
    AgentSpec agentSpec;
    // A sight of 3 gives a retreat distance of 4, which the straight path of 8 m clearly exceeds.
    // The player is also out of sight, so the test has to report him itself.
    agentSpec.data = R"("sightDistance": 3, "minAttackDistance": 1, "maxAttackDistance": 1)";
    agentSpec.waypoints = {{-6, 0, 0}};
    ASSERT_TRUE(level.Load({0, 0, 8}, {agentSpec}));
    level.world.Step();
    auto* enemy = level.Enemy();
    enemy->setPlayerDetected();  // 8 m of path against a retreat distance of 4
    level.world.Step();          // the chase plans its path
    EXPECT_FALSE(enemy->patrolReset);
    level.world.Step();
    // The length is judged on the path planned in the frame before. This frame only raises the
    // flag, and the enemy still counts the player as detected.
    EXPECT_TRUE(enemy->patrolReset);
    EXPECT_TRUE(enemy->playerDetected);
    level.world.Step();
    // The next frame acts on the flag and clears it, and puts the patrol's speed and stopping
    // distance back.
    EXPECT_FALSE(enemy->patrolReset);
    EXPECT_FALSE(enemy->playerDetected);
    EXPECT_FLOAT_EQ(level.Agent()->speed, level.Data()->walkSpeed);
    EXPECT_FLOAT_EQ(level.Agent()->stoppingDistance, 1);
    EXPECT_LT(glm::distance(level.Agent()->destination(), glm::vec3(-6, 0, 0)), 0.5f);
}

// The default sight is 12 and the hearing radius 15. A setting of 5 is below both and is raised to
// 15, while 13 is still above the sight and stays as it is.
TEST(EnemyChase, TheSensorIsOffFromTheSwitchOffDistanceNeverBelowBothRanges) {
    const struct {
        float switchOff;
        float playerZ;
        bool on;
    } cases[] = {
        {30, 29.9f, true}, {30, 30, false},  // exactly at the distance: off
        {5, 14.9f, true},  {5, 15, false},   // below both ranges: the larger (15) stands
        {13, 12.9f, true}, {13, 13, false},  // below hearing only: kept
    };
    for (const auto& c : cases) {
        EnemyLevel level;
        ASSERT_TRUE(level.Load({0, 0, c.playerZ}, {Guard("\"switchOffRadarDistance\": " +
                                                         std::to_string(c.switchOff))}));
        level.world.Step(2);
        // The sensor object exists in each case, and the search returns nothing once it is
        // switched off.
        EXPECT_EQ(level.world.Find("Agent/Enemy/EnemyRadar") != nullptr, c.on)
            << c.switchOff << " at " << c.playerZ;
    }
}

TEST(EnemyHearing, AStandingEnemyWalksToWhereItHeardThePlayerAndStays) {
    EnemyLevel level;
    // The player is about 8.5 m away, inside the hearing radius of 15 but behind the enemy, so
    // hearing alone can give him away.
    ASSERT_TRUE(level.Load({3, 0, -8}, {Guard()}, "", 0.5f));
    // 80000 samples at a rate of 8000 last 10 s, so the clip cannot run out before the test stops
    // it.
    level.Player()->GetComponent<engine::AudioSource>()->clip =
        std::make_shared<engine::AudioClip>("steps", 8000, 1, std::vector<float>(80000, 0.1f));
    level.Player()->GetComponent<engine::AudioSource>()->Play();
    level.world.Step(2);
    auto* enemy = level.Enemy();
    EXPECT_TRUE(enemy->isSeeking);
    EXPECT_FALSE(enemy->playerDetected);  // behind its back
    EXPECT_EQ(enemy->StateLabel(), "Seek");
    EXPECT_LT(glm::distance(level.Agent()->destination(), glm::vec3(3, 0, -8)), 0.5f);

    // Silence: it goes on to the last heard place and stays there.
    level.Player()->GetComponent<engine::AudioSource>()->Stop();
    level.world.Step();
    // Moved only after a silent frame, so the new place must not become the goal.
    level.MovePlayer({-20, 0, -20});
    level.world.StepSeconds(8);
    EXPECT_FALSE(enemy->isSeeking);
    // The guard's own post is about 8.5 m from here, so an enemy that went home would fail this.
    EXPECT_LT(
        glm::distance(level.world.Find("Agent/Enemy")->transform().position(), glm::vec3(3, 0, -8)),
        1.5f);
}

// Each hit takes the default 25 from 100. The enemy stays as a corpse only if the flag is set and
// there is a clip as well, and either one alone removes it at once. The empty entry among the
// items is skipped, so three entries give two objects.
TEST(EnemyRemoval, FourHitsKillAndTheWayOfRemovalFollowsTheDeathSettings) {
    const struct {
        const char* name;
        std::string data;
        bool stays;
        int items;
    } cases[] = {
        {"plain", "", false, 0},
        {"anim flag without clips", R"("hasDeathAnim": true)", false, 0},
        {"clips without the flag", R"("deathAnimations": ["animations/DoorClosed.json"])", false,
         0},
        {"death animation",
         R"("hasDeathAnim": true, "deathAnimations": ["animations/DoorClosed.json"])", true, 0},
        {"items",
         R"("deathSpawnItems": ["templates/EnemyRemains.json", null, "templates/EnemyRemains.json"])",
         false, 2},
    };
    for (const auto& c : cases) {
        EnemyLevel level;
        AgentSpec agentSpec = Guard(c.data);
        agentSpec.position = {0, 0, 3};
        ASSERT_TRUE(level.Load({0, 0, -25}, {agentSpec}));
        level.world.Step();
        auto* enemy = level.Enemy();
        // Taken before the hits, because the enemy may be gone when the items are compared with
        // it.
        const glm::vec3 diedAt = level.world.Find("Agent/Enemy")->transform().position();
        // The hits only lower the health. The death itself is handled in the next frame, so all
        // four can land without a step in between.
        for (int hit = 0; hit < 4; ++hit) enemy->enemyTakeDamage();
        EXPECT_FLOAT_EQ(enemy->currentEnemyHealth, 0) << c.name;
        level.world.Step();
        EXPECT_EQ(level.world.Find("Agent") != nullptr, c.stays) << c.name;
        int items = 0;
        for (engine::GameObject* found : engine::GameObject::FindGameObjectsWithTag("remains")) {
            ++items;
            EXPECT_LT(glm::distance(found->transform().position(), diedAt), 1e-4f);
            // The dot product of two unit quaternions is 1 if they are the same rotation, so the
            // items must appear unrotated.
            EXPECT_NEAR(glm::dot(found->transform().rotation(), glm::quat(1, 0, 0, 0)), 1, 1e-5f);
        }
        EXPECT_EQ(items, c.items) << c.name;
        if (c.stays) {
            EXPECT_EQ(level.Enemy()->StateLabel(), "Dead");
            // A corpse neither senses nor chases.
            level.MovePlayer({0, 0, 8});
            // The player is now 5 m in front of the corpse, where a living enemy would see him in
            // the first frame.
            level.world.Step(30);
            EXPECT_FALSE(level.Enemy()->playerDetected);
        }
        if (c.items) {
            // The items last for the default delay of 3 s: still there after 2.9 s, gone after 3.1
            // s.
            level.world.StepSeconds(2.9f);
            EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("remains").size(), 2u);
            level.world.StepSeconds(0.2f);
            EXPECT_TRUE(engine::GameObject::FindGameObjectsWithTag("remains").empty());
        }
    }
}
