/*
 * Checks what an enemy writes to its animator as it idles, walks, runs and dies, and what remains
 * once it is removed. A hand-made controller declares the parameters, and a fixture object loads a
 * level, attaches the animator and runs the first frame. Tests then push the enemy from state to
 * state through its waiting time, the player's position or its health, and read the parameters
 * back. The animator must be in place before the first frame, because the first idle write happens
 * there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EnemyLevel.h"
#include "engine/Log.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

using enemytest::AgentSpec;
using enemytest::EnemyLevel;
using engine::AnimatorParameterType;

namespace {

const std::vector<std::string> kTriggers{"isIdle", "isWalking", "isRunning", "isShooting",
                                         "isDead"};
// The last name is no default. It exists for the test in which two states share one parameter.
const std::vector<std::string> kBools{"isIdleBool",   "isWalkingBool",  "isRunningBool",
                                      "isAimingBool", "isShootingBool", "isDeadBool",
                                      "same"};
const std::vector<std::string> kInts{"idle", "walk", "run", "aim", "shoot", "die"};

// Every default parameter except "isAiming", which the enemy still resets every time.
std::shared_ptr<engine::AnimatorController> Controller() {
    auto controller = std::make_shared<engine::AnimatorController>();
    for (const auto& name : kTriggers)
        controller->parameters.push_back({name, AnimatorParameterType::Trigger});
    for (const auto& name : kBools)
        controller->parameters.push_back({name, AnimatorParameterType::Bool});
    for (const auto& name : kInts)
        controller->parameters.push_back({name, AnimatorParameterType::Int});
    // One state without transitions keeps the animator from using up triggers. A trigger that
    // reads false again was therefore reset by the enemy.
    engine::AnimatorState any;
    any.name = "Any";
    controller->states.push_back(any);
    return controller;
}

// Which of `names` read true.
std::vector<std::string> Set(const engine::Animator& animator,
                             const std::vector<std::string>& names) {
    // Triggers are read through the same call as bools, so a pending trigger counts as true.
    std::vector<std::string> set;
    for (const auto& name : names)
        if (animator.GetBool(name)) set.push_back(name);
    return set;
}

struct Driven {
    explicit Driven(const std::string& data) {
        AgentSpec agentSpec;
        // The waiting time of 1 keeps the first pause short, and equal attack distances leave
        // nothing to the draw. The text ends in a comma, so the caller has to supply at least one
        // more field.
        agentSpec.data =
            R"("minAttackDistance": 5, "maxAttackDistance": 5, "maxPatrolWaitTime": 1, )" + data;
        agentSpec.waypoints = {{0, 0, -6}};
        // The ASSERT macros return from the function and so cannot be used in a constructor.
        EXPECT_TRUE(level.Load({0, 0, -25}, {agentSpec}));
        animator = &level.world.Find("Agent/Enemy")->AddComponent<engine::Animator>();
        animator->controller = Controller();
        // 7 differs from the default of 1 for running, so a stray write to this parameter would
        // show.
        animator->SetInteger("run", 7);
        level.world.Step();
    }
    void UntilWalking() {
        // With a maximum of 1 a pause lasts at most 1 s, whether the draw is positive or not, so 3
        // s leave ample room.
        EXPECT_TRUE(level.StepUntil([&] { return !level.Enemy()->IsWaiting(); }, 3));
    }
    EnemyLevel level;
    engine::Animator* animator = nullptr;
};

}  // namespace

TEST(EnemyAnimation, EachModeWritesItsOwnKindOfParameter) {
    {
        Driven trigger(R"("triggerType": "Trigger")");
        EXPECT_EQ(Set(*trigger.animator, kTriggers), std::vector<std::string>{"isIdle"});
        trigger.UntilWalking();
        // The idle trigger must be gone by now. Left pending, it could pull the animator back to
        // idle later.
        EXPECT_EQ(Set(*trigger.animator, kTriggers), std::vector<std::string>{"isWalking"});
        EXPECT_TRUE(Set(*trigger.animator, kBools).empty());
    }
    {
        Driven boolean(R"("triggerType": "Bool")");
        EXPECT_EQ(Set(*boolean.animator, kBools), std::vector<std::string>{"isIdleBool"});
        boolean.UntilWalking();
        EXPECT_EQ(Set(*boolean.animator, kBools), std::vector<std::string>{"isWalkingBool"});
        EXPECT_TRUE(Set(*boolean.animator, kTriggers).empty());
    }
    {
        Driven integer(R"("triggerType": "Int")");
        EXPECT_EQ(integer.animator->GetInteger("idle"), 4);
        EXPECT_EQ(integer.animator->GetInteger("run"), 7);  // untouched
        integer.UntilWalking();
        EXPECT_EQ(integer.animator->GetInteger("walk"), 0);
        EXPECT_EQ(integer.animator->GetInteger("idle"), 4);  // earlier values stay
        EXPECT_TRUE(Set(*integer.animator, kTriggers).empty());
    }
}

TEST(EnemyAnimation, TwoStatesSharingABoolNeverClearEachOther) {
    // Entering a state sets its own bool and clears those of the others. With one name for both, a
    // clear that went by state and not by name would switch off the bool that was just set.
    Driven shared(R"("triggerType": "Bool", "idleBoolParam": "same", "walkBoolParam": "same")");
    EXPECT_EQ(Set(*shared.animator, kBools), std::vector<std::string>{"same"});
    shared.UntilWalking();
    EXPECT_EQ(Set(*shared.animator, kBools), std::vector<std::string>{"same"});
}

TEST(EnemyAnimation, DeathWithdrawsPendingTriggersAndAMissingNameWarnsOnce) {
    Driven dying(R"("triggerType": "Trigger", "hasDeathAnim": true,
                    "deathAnimations": ["animations/DoorClosed.json"])");
    // At 10 m in front, the player is within the sight of 12 m but beyond the attack distance of 5
    // m, so the enemy runs and does not shoot.
    dying.level.MovePlayer({0, 0, 10});
    dying.level.world.Step(3);
    EXPECT_EQ(Set(*dying.animator, kTriggers), std::vector<std::string>{"isRunning"});
    dying.level.Enemy()->currentEnemyHealth = 0;
    // The death animation keeps the enemy in the scene, so its animator can still be read half a
    // second later.
    dying.level.world.Step(30);
    EXPECT_EQ(Set(*dying.animator, kTriggers), std::vector<std::string>{"isDead"});
    // The controller lacks this trigger while the enemy resets it at each change of state. The
    // missing name may be reported once, not each time.
    int aimWarnings = 0;
    for (const auto& line : dying.level.world.log().Texts(engine::LogLevel::Warning))
        if (line.find("'isAiming'") != std::string::npos) ++aimWarnings;
    EXPECT_EQ(aimWarnings, 1);
}

TEST(EnemyRemoval, TheDeathSoundOutlivesTheRemovedEnemy) {
    EnemyLevel level;
    AgentSpec agentSpec;
    ASSERT_TRUE(level.Load({0, 0, -25}, {agentSpec}));
    // 8000 samples at a rate of 8000 last one second, so the clip is still running one frame after
    // the death.
    auto death =
        std::make_shared<engine::AudioClip>("death", 8000, 1, std::vector<float>(8000, 0.2f));
    level.Data()->enemyDeathSound = death;
    level.world.Step();
    level.Enemy()->currentEnemyHealth = 0;
    level.world.Step();
    EXPECT_EQ(level.world.Find("Agent"), nullptr);
    // The sound has to sit on an object of its own, because a source on the enemy would vanish
    // with it. The volume is the enemy's default of 0.6.
    engine::GameObject* sound = engine::GameObject::Find("One shot audio");
    ASSERT_NE(sound, nullptr);
    auto* source = sound->GetComponent<engine::AudioSource>();
    EXPECT_EQ(source->clip, death);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume, 0.6f);
}
