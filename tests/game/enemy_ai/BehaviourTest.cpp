/*
 * Checks how an enemy sets itself up and how it patrols, and how the helper that places patrol
 * points builds them. Most tests load a level with a player far behind the enemy, so that nothing
 * but patrolling goes on, and then step frames while watching the waiting flag, the destination or
 * the position. Creation is checked straight after loading, while the navigation agent, the audio
 * source and the drawn attack distance are read after the first frame. Random choices are checked
 * by their limits and their effects, not by single values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <set>
#include <vector>

#include "EnemyLevel.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemy_ai/EnemyRadar.h"
#include "game/enemy_ai/WaypointCreator.h"
#include "game/enemy_ai/WaypointIdentifier.h"

using enemytest::AgentSpec;
using enemytest::EnemyLevel;
using Tarvel::Kestra::HealthAndDamage::PlayerHealthManager;

namespace {

// Far behind the enemy's back (it faces +z) and out of hearing unless a test moves him.
const glm::vec3 kAway{0, 0, -25};

}  // namespace

// Two agents share one player here, which is what makes the count of markers meaningful: each
// enemy needs the marker, but the second has to find the one the first made.
TEST(EnemyCreation, BuildsItsSensorTheMarkerOnceAndHidesItsPatrolPoints) {
    EnemyLevel level;
    AgentSpec first;
    first.waypoints = {{3, 0, 0}, {0, 0, 3}};
    AgentSpec second;
    second.name = "Second";
    second.position = {10, 0, 0};
    ASSERT_TRUE(level.Load(kAway, {first, second}));

    engine::GameObject* sensor = level.world.Find("Agent/Enemy/EnemyRadar");
    ASSERT_NE(sensor, nullptr);
    EXPECT_NE(sensor->GetComponent<Tarvel::Kestra::Enemy::EnemyRadar>(), nullptr);
    EXPECT_TRUE(sensor->GetComponent<engine::Collider>()->isTrigger);
    // The sensor keeps its renderer and only switches it off, whereas the marker further down must
    // have no renderer at all.
    EXPECT_FALSE(sensor->GetComponent<engine::MeshRenderer>()->enabled());
    EXPECT_EQ(sensor->transform().localPosition(), glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(sensor->transform().localScale(), glm::vec3(0.2f));

    int markers = 0;
    // Goes through the children one by one, because a search by name would return the first marker
    // and hide a second.
    for (engine::Transform* child : level.Player()->transform().Children()) {
        if (child->gameObject().name != "playerLookAt") continue;
        ++markers;
        EXPECT_EQ(child->gameObject().tag, "Player");
        EXPECT_TRUE(child->gameObject().GetComponent<engine::Collider>()->isTrigger);
        EXPECT_EQ(child->gameObject().GetComponent<engine::MeshRenderer>(), nullptr);
    }
    EXPECT_EQ(markers, 1);

    // The collider is switched off together with the renderer, so a hidden point cannot get in the
    // way of physics either.
    for (const char* point : {"Agent/P0", "Agent/P1"}) {
        engine::GameObject* p = level.world.Find(point);
        EXPECT_FALSE(p->GetComponent<engine::MeshRenderer>()->enabled()) << point;
        EXPECT_FALSE(p->GetComponent<engine::Collider>()->enabled()) << point;
    }
}

TEST(EnemyStart, SetsUpItsAgentAndSourceAndDrawsTheAttackDistanceOnce) {
    EnemyLevel level;
    AgentSpec agentSpec;
    agentSpec.data =
        R"("aiVolume": 0.3, "walkSpeed": 2.5, "minAttackDistance": 5, "maxAttackDistance": 6)";
    ASSERT_TRUE(level.Load(kAway, {agentSpec}));
    level.world.Step();
    engine::NavMeshAgent* agent = level.Agent();
    ASSERT_NE(agent, nullptr);
    // These values are set by the enemy when it starts, so what the scene gives for the speed and
    // the volume has to arrive here through the settings.
    EXPECT_FLOAT_EQ(agent->angularSpeed, 360);
    EXPECT_FLOAT_EQ(agent->speed, 2.5f);
    EXPECT_FALSE(agent->autoBraking);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 1);
    EXPECT_FLOAT_EQ(level.world.Find("Agent/Enemy")->GetComponent<engine::AudioSource>()->volume,
                    0.3f);
    const float drawn = level.Enemy()->AttackDistance();
    EXPECT_GE(drawn, 5);
    EXPECT_LE(drawn, 6);
    // The new range lies wholly below the old one. A second draw would give 2 at most and could
    // not pass for the first, which was at least 5.
    level.Data()->minAttackDistance = 1;
    level.Data()->maxAttackDistance = 2;
    level.world.Step(10);
    EXPECT_FLOAT_EQ(level.Enemy()->AttackDistance(), drawn);
}

// Uses a bare world, since the level helper always brings a player along.
TEST(EnemyStart, WithoutAPlayerItSaysSoAndStaysIdle) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Agent", "components": [
        {"type": "Tarvel.Kestra.Enemy.AIData"}], "children": [{"name": "Enemy", "components": [
        {"type": "Tarvel.Kestra.Enemy.EnemyAI"}]}]}]})"));
    world.Step(5);
    // The text is matched as it is logged, so the two have to be changed together.
    EXPECT_TRUE(world.log().Contains("No player found. Please attach aplayer ot target"));
    // The sensor and the navigation agent are both absent, so the setup must end before it builds
    // either.
    EXPECT_EQ(world.Find("Agent/Enemy/EnemyRadar"), nullptr);
    EXPECT_EQ(world.Find("Agent/Enemy")->GetComponent<engine::NavMeshAgent>(), nullptr);
}

TEST(EnemyPatrol, PausesFirstThenWalksThePointsInOrder) {
    EnemyLevel level;
    AgentSpec agentSpec;
    agentSpec.data = R"("walkSpeed": 8, "maxPatrolWaitTime": 2)";
    agentSpec.waypoints = {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    ASSERT_TRUE(level.Load(kAway, {agentSpec}));
    level.world.Step();
    auto* enemy = level.Enemy();
    EXPECT_TRUE(enemy->IsWaiting());
    EXPECT_EQ(enemy->StateLabel(), "Pause");

    // Pauses are drawn in [-1, 2]; one that is not positive lasts exactly 1 s.
    std::vector<glm::vec3> visited;
    std::vector<double> pauses;
    // The enemy is already waiting after the first frame, so the first pause is timed from there.
    double pauseStart = level.Now();
    bool waiting = true;
    // Ends at seven pauses, with 30 s of frames as a limit so that an enemy that is stuck fails
    // the check below and does not hang the test.
    for (int frame = 0; frame < 60 * 30 && visited.size() < 7; ++frame) {
        level.world.Step();
        // The destination is read in the frame in which the pause ends, because the next point is
        // chosen by then.
        if (waiting && !enemy->IsWaiting()) {
            pauses.push_back(level.Now() - pauseStart);
            visited.push_back(level.Agent()->destination());
        }
        if (!waiting && enemy->IsWaiting()) pauseStart = level.Now();
        waiting = enemy->IsWaiting();
    }
    // Must hold before the loop, which uses the same index for the seven expected points.
    ASSERT_EQ(visited.size(), 7u);
    // Seven stops over three points go round twice and begin a third time, so the wrap from the
    // last point to the first is seen two times.
    const std::vector<int> expected{0, 1, 2, 0, 1, 2, 0};
    for (size_t i = 0; i < visited.size(); ++i) {
        const glm::vec3 point =
            level.world.Find("Agent/P" + std::to_string(expected[i]))->transform().position();
        EXPECT_LT(glm::distance(visited[i], point), 0.5f) << i;
    }
    // A positive draw waits that long; the seeded draws include non-positive ones.
    int exactlyOneSecond = 0;
    for (double pause : pauses) {
        EXPECT_GT(pause, 0.0);
        // A pause can only end on a frame, so it may run over by up to 1/60 s. The 0.02 is just
        // above that.
        EXPECT_LE(pause, 2.0 + 0.02);
        if (std::abs(pause - 1.0) < 0.02) ++exactlyOneSecond;
    }
    EXPECT_GT(exactlyOneSecond, 0);
}

TEST(EnemyPatrol, ARandomPatrollerNeverHeadsForTheSamePointTwiceInARow) {
    EnemyLevel level;
    AgentSpec agentSpec;
    // With a maximum of 0 no draw is positive, so each stop lasts the fixed 1 s.
    agentSpec.data = R"("walkSpeed": 10, "maxPatrolWaitTime": 0, "randomPatroler": true)";
    agentSpec.waypoints = {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    ASSERT_TRUE(level.Load(kAway, {agentSpec}));
    std::vector<int> order;
    // No point has this index, so the first destination is recorded too.
    int last = -1;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        level.world.Step();
        const int next = level.Enemy()->DestinationPoint();
        if (next != last) order.push_back(next);
        last = next;
    }
    // Forty seconds at this speed leave time for well over ten changes of destination, enough to
    // expect each of the three points.
    ASSERT_GT(order.size(), 10u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 3u);
}

// With a single point there is no other to choose, so the rule against repeats has to give way, or
// the choice would never end. The guard has a patrol point as well, which it must ignore.
TEST(EnemyPatrol, OneRandomPointIsHeadedForAgainAndAStandingEnemyKeepsItsPlace) {
    EnemyLevel level;
    AgentSpec lone;
    lone.data = R"("walkSpeed": 10, "maxPatrolWaitTime": 0, "randomPatroler": true)";
    lone.waypoints = {{4, 0, 0}};
    AgentSpec guard;
    guard.name = "Guard";
    guard.position = {-10, 0, 0};
    guard.data = R"("enemyBehavior": "Standing")";
    guard.waypoints = {{4, 0, 0}};
    ASSERT_TRUE(level.Load(kAway, {lone, guard}));
    level.world.StepSeconds(5);
    EXPECT_EQ(level.Enemy()->DestinationPoint(), 0);
    // The agent stops 1 m short of its destination, hence the tolerance of 1.5 m.
    EXPECT_LT(
        glm::distance(level.world.Find("Agent/Enemy")->transform().position(), glm::vec3(4, 0, 0)),
        1.5f);
    // A standing enemy has no patrol pauses, so it does not count as waiting even though it never
    // moves.
    EXPECT_FALSE(level.Enemy("Guard")->IsWaiting());
    EXPECT_LT(glm::distance(level.world.Find("Guard/Enemy")->transform().position(),
                            glm::vec3(-10, 0, 0)),
              0.25f);
}

TEST(Waypoints, EachNewPointIsAYellowTriggerSphereInTheSquareAroundTheRoot) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Agent", "components": [
        {"type": "Tarvel.Kestra.Waypoint.WaypointCreator"}], "children": [{"name": "Enemy"}]}]})"));
    engine::GameObject* root = world.Find("Agent");
    auto* creator = root->GetComponent<Tarvel::Kestra::Waypoint::WaypointCreator>();
    for (int i = 0; i < 3; ++i) creator->CreateNewWaypoint(root);
    // The enemy and three new points make four children. New points are appended, so the enemy
    // keeps index 0 and the loop starts at 1.
    ASSERT_EQ(root->transform().childCount(), 4);
    EXPECT_EQ(root->transform().GetChild(0)->gameObject().name, "Enemy");
    for (int i = 1; i < 4; ++i) {
        engine::GameObject& point = root->transform().GetChild(i)->gameObject();
        EXPECT_EQ(point.name, "waypoint");
        EXPECT_NE(point.GetComponent<WaypointIdentifier>(), nullptr);
        EXPECT_TRUE(point.GetComponent<engine::Collider>()->isTrigger);
        const glm::vec3 at = point.transform().localPosition();
        EXPECT_FLOAT_EQ(at.y, 0.25f);
        // The position is local to the root, so the points fall in a square of 10 m a side centred
        // on it, wherever the agent stands.
        EXPECT_LE(std::abs(at.x), 5.0f);
        EXPECT_LE(std::abs(at.z), 5.0f);
        EXPECT_EQ(point.transform().localScale(), glm::vec3(0.2f));
        // Compared exactly, which works because both sides come from the same divisions by 255.
        EXPECT_EQ(point.GetComponent<engine::MeshRenderer>()->material().color,
                  glm::vec4(1, 235.0f / 255, 4.0f / 255, 1));
    }
}
