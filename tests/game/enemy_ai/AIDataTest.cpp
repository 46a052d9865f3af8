/*
 * Checks the settings component of an enemy agent: its defaults, its field table, its search for
 * the player and the values it derives. The first two groups need no scene, as they read a plain
 * object and the static type. The others load a small scene, whose loading alone already picks the
 * player, broadcasts it down the agent's hierarchy and fills in the derived values. A listener
 * component records each broadcast, so the tests can tell who was announced and how often. Later
 * frames only matter for values that follow changed settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Register.h"
#include "engine/testing/Testing.h"
#include "game/enemy_ai/AIData.h"

using Tarvel::Kestra::Enemy::AIData;
using Tarvel::Kestra::Enemy::IntTrigger;

namespace {

// A scene script on an agent that answers the "setPlayer" broadcast.
class PlayerListener : public engine::Component {
    FACILITY_COMPONENT(PlayerListener, engine::Component)

public:
    // Name and tag are recorded together, so that a test can tell which of two candidates was
    // passed. A null player is recorded as well, which tells a broadcast without a player from no
    // broadcast.
    void setPlayer(engine::GameObject* player) {
        told.push_back(player ? player->name + "/" + player->tag : "none");
    }
    std::vector<std::string> told;
};

// The name given here must match the broadcast's message name, as the agent knows nothing of this
// type.
void PlayerListener::Reflect(engine::Reflector<PlayerListener>& r) {
    r.Method("setPlayer", &PlayerListener::setPlayer);
}

}  // namespace

FACILITY_REGISTER_IN_PROGRAM(PlayerListener)

namespace {

// Looks the field up by its reflected name. The result points into the static type's own table, so
// it must not be freed, and it is null for a name that is not listed.
const engine::FieldInfo* Field(const char* name) {
    for (const auto& field : AIData::StaticType().fields)
        if (field.name == name) return &field;
    return nullptr;
}

}  // namespace

// These numbers are what a scene gets for each field it leaves out. Other enemy tests rely on
// them, such as the sight of 12, the hearing radius of 15 and the damage of 25.
TEST(AIDataDefaults, ANewAgentHasTheTableDefaults) {
    const AIData data;
    EXPECT_FLOAT_EQ(data.walkSpeed, 1.8f);
    EXPECT_FLOAT_EQ(data.runSpeed, 3.5f);
    EXPECT_FLOAT_EQ(data.maxPatrolWaitTime, 4);
    EXPECT_FLOAT_EQ(data.maxAttackDistance, 8);
    EXPECT_FLOAT_EQ(data.minAttackDistance, 4);
    EXPECT_EQ(data.enemyBehavior, AIData::EnemyType::Patroling);
    EXPECT_FALSE(data.randomPatroler);
    EXPECT_FLOAT_EQ(data.sightDistance, 12);
    EXPECT_FLOAT_EQ(data.viewAngle, 90);
    EXPECT_TRUE(data.canHear);
    EXPECT_FLOAT_EQ(data.hearingRadius, 15);
    EXPECT_FLOAT_EQ(data.audibilityThreshold, 0.35f);
    EXPECT_EQ(data.triggerType, Tarvel::Kestra::Enemy::MechanimTriggerType::Trigger);
    EXPECT_TRUE(data.enableCrossFade);
    // The names are compared as one list in the order walk, run, aim, shoot, idle, death, so two
    // swapped defaults fail as surely as a wrong one.
    EXPECT_EQ(std::vector<std::string>({data.walkAnimTrigger, data.runAnimTrigger,
                                        data.aimAnimTrigger, data.shootAnimTrigger,
                                        data.idleAnimTrigger, data.deathAnimTrigger}),
              std::vector<std::string>(
                  {"isWalking", "isRunning", "isAiming", "isShooting", "isIdle", "isDead"}));
    EXPECT_EQ(
        std::vector<std::string>({data.walkBoolParam, data.runBoolParam, data.aimBoolParam,
                                  data.shootBoolParam, data.idleBoolParam, data.deathBoolParam}),
        std::vector<std::string>({"isWalkingBool", "isRunningBool", "isAimingBool",
                                  "isShootingBool", "isIdleBool", "isDeadBool"}));
    // Each entry pairs a parameter name with the value written to it. The name for death is "die"
    // here, unlike in the two lists above.
    EXPECT_EQ(std::vector<IntTrigger>({data.walkAnimInt, data.runAnimInt, data.aimAnimInt,
                                       data.shootAnimInt, data.idleAnimInt, data.deathAnimInt}),
              std::vector<IntTrigger>(
                  {{"walk", 0}, {"run", 1}, {"aim", 2}, {"shoot", 3}, {"idle", 4}, {"die", 5}}));
    EXPECT_FLOAT_EQ(data.aiVolume, 0.6f);
    EXPECT_FLOAT_EQ(data.enemyTakeDamageValue, 25);
    EXPECT_FLOAT_EQ(data.playerTakeDamageValue, 10);
    EXPECT_FALSE(data.hasDeathAnim);
    EXPECT_FLOAT_EQ(data.delayBeforeDestroy, 3);
    EXPECT_TRUE(data.drawRays && data.drawVisionCone && data.drawHearingRadius);
    EXPECT_FALSE(data.drawOverlapSphere);
    EXPECT_FLOAT_EQ(data.switchOffRadarDistance, 30);
}

// Takes at least one field from each heading, and both hidden ones under their own. Hidden fields
// must still be in the table, only marked.
TEST(AIDataDefaults, FieldsAreListedUnderTheirEditorHeadings) {
    const struct {
        const char* field;
        const char* group;
        bool hidden;
    } cases[] = {
        {"player", "", false},
        {"walkSpeed", "AI Agent", false},
        {"retreatDistance", "AI Agent", true},
        {"randomPatroler", "AI Agent", false},
        {"audibilityThreshold", "Sensors", false},
        {"enableCrossFade", "Mechanim Animations", false},
        {"deathAnimTrigger", "Triggers", false},
        {"idleBoolParam", "Bools", false},
        {"deathAnimInt", "Ints", false},
        {"shootAndAttackAnimations", "Legacy Animations", true},
        {"enemyDeathSound", "Sounds", false},
        {"delayBeforeDestroy", "Health", false},
        {"switchOffRadarDistance", "Visuals & Performance", false},
    };
    for (const auto& c : cases) {
        const engine::FieldInfo* field = Field(c.field);
        // Stops the test at a missing field, since the checks below dereference the pointer.
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_EQ(field->group, c.group) << c.field;
        EXPECT_EQ(field->hidden, c.hidden) << c.field;
    }
    // These two must stay out of the table. The second is a static value that agents publish while
    // running, not a setting of one agent.
    EXPECT_EQ(Field("animationType"), nullptr);
    EXPECT_EQ(Field("delayB4Destroy"), nullptr);
}

// The decoy comes first in the scene and carries the tag, while the object named Player has no
// tag. A search by tag, or one that takes the first match, would pick the wrong one.
TEST(AIDataPlayer, ANamedPlayerWinsOverATaggedOneAndIsToldToTheAgent) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Decoy", "tag": "Player"},
        {"name": "Player"},
        {"name": "Agent", "components": [{"type": "Tarvel.Kestra.Enemy.AIData"},
                                         {"type": "PlayerListener"}],
         "children": [{"name": "Enemy", "children": [
             {"name": "Deep", "components": [{"type": "PlayerListener"}]}]}]}]})"));
    auto* agent = world.Find("Agent");
    EXPECT_EQ(agent->GetComponent<AIData>()->player.get(), world.Find("Player"));
    // The decoy would have been recorded as "Decoy/Player". The list holds a single entry, so the
    // broadcast must come exactly once.
    EXPECT_EQ(agent->GetComponent<PlayerListener>()->told,
              std::vector<std::string>{"Player/Untagged"});
    // This listener sits two levels below the agent, so the broadcast has to go through the whole
    // subtree and not just the direct children.
    EXPECT_EQ(world.Find("Agent/Enemy/Deep")->GetComponent<PlayerListener>()->told,
              std::vector<std::string>{"Player/Untagged"});
}

TEST(AIDataPlayer, FallsBackToTheTagThenToNothing) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Hero", "tag": "Player"},
        {"name": "Agent", "components": [{"type": "Tarvel.Kestra.Enemy.AIData"}]}]})"));
    EXPECT_EQ(world.Find("Agent")->GetComponent<AIData>()->player.get(), world.Find("Hero"));

    // The second load must leave nothing of the first scene behind, or the tagged hero would still
    // be found.
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Agent", "components": [
        {"type": "Tarvel.Kestra.Enemy.AIData"}, {"type": "PlayerListener"}]}]})"));
    EXPECT_FALSE(world.Find("Agent")->GetComponent<AIData>()->player);
    EXPECT_EQ(world.Find("Agent")->GetComponent<PlayerListener>()->told,
              std::vector<std::string>{"none"});
}

TEST(AIDataDerived, RetreatFollowsSightAndTheLastAgentPublishesTheDelay) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "A", "components": [{"type": "Tarvel.Kestra.Enemy.AIData", "retreatDistance": 99,
                                      "delayBeforeDestroy": 3}]},
        {"name": "B", "components": [{"type": "Tarvel.Kestra.Enemy.AIData",
                                      "delayBeforeDestroy": 8}]}]})"));
    auto* a = world.Find("A")->GetComponent<AIData>();
    // The 99 from the scene is overwritten, because the retreat distance is derived. It is a third
    // more than the sight distance: 12 gives 16 here, and 30 gives 40 below.
    EXPECT_FLOAT_EQ(a->retreatDistance, 16);
    // One static value serves all agents, so the 3 from A is replaced by the 8 from B.
    EXPECT_FLOAT_EQ(AIData::delayB4Destroy, 8);

    a->sightDistance = 30;
    a->delayBeforeDestroy = 5;
    // The derived values follow a changed setting with the next frame, not at the assignment.
    world.Step();
    EXPECT_FLOAT_EQ(a->retreatDistance, 40);
    // Both write every frame; B runs after A, so its value stands.
    EXPECT_FLOAT_EQ(AIData::delayB4Destroy, 8);
}
