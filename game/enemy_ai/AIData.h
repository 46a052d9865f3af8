#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
struct AnimationClip;
class AudioClip;
class GameObject;
struct Template;
}  // namespace engine

namespace Tarvel::Kestra::Enemy {

// How an enemy's animator is driven. Only Mechanim is played; Legacy clips travel unused.
enum class AnimationType : int32_t { Mechanim = 0, Legacy = 1 };

// Which kind of animator parameter selects the enemy's animation state.
enum class MechanimTriggerType : int32_t { Trigger = 0, Bool = 1, Int = 2 };

// An integer animator parameter and the value that selects one state.
struct IntTrigger {
    std::string triggerName;
    int32_t intValue = 0;

    IntTrigger() = default;
    IntTrigger(std::string name, int32_t value) : triggerName(std::move(name)), intValue(value) {}
    bool operator==(const IntTrigger&) const = default;

    static void Reflect(engine::Reflector<IntTrigger>& reflector);
};

// The tuning of one enemy, on its agent root: speeds, ranges, animator names, sounds, damage,
// removal and debug drawing. The behaviour and the sensor below read it directly.
class AIData : public engine::Component {
    FACILITY_COMPONENT(AIData, engine::Component)

public:
    enum class EnemyType : int32_t { Patroling = 0, Standing = 1 };

    // Lifetime of death items, as the AIData that ran last published it.
    static float delayB4Destroy;

    engine::Ref<engine::GameObject> player;

    // "AI Agent"
    float walkSpeed = 1.8f;
    float runSpeed = 3.5f;
    float maxPatrolWaitTime = 4.0f;
    float maxAttackDistance = 8.0f;
    float minAttackDistance = 4.0f;
    float retreatDistance = 16.0f;  // hidden: always sightDistance + sightDistance / 3
    EnemyType enemyBehavior = EnemyType::Patroling;
    bool randomPatroler = false;

    // "Sensors"
    float sightDistance = 12.0f;
    float viewAngle = 90.0f;
    bool canHear = true;
    float hearingRadius = 15.0f;
    float audibilityThreshold = 0.35f;  // 0 to 1

    // "Mechanim Animations"
    MechanimTriggerType triggerType = MechanimTriggerType::Trigger;
    bool enableCrossFade = true;
    // "Triggers"
    std::string walkAnimTrigger = "isWalking";
    std::string runAnimTrigger = "isRunning";
    std::string aimAnimTrigger = "isAiming";
    std::string shootAnimTrigger = "isShooting";
    std::string idleAnimTrigger = "isIdle";
    std::string deathAnimTrigger = "isDead";
    // "Bools"
    std::string walkBoolParam = "isWalkingBool";
    std::string runBoolParam = "isRunningBool";
    std::string aimBoolParam = "isAimingBool";
    std::string shootBoolParam = "isShootingBool";
    std::string idleBoolParam = "isIdleBool";
    std::string deathBoolParam = "isDeadBool";
    // "Ints"
    IntTrigger walkAnimInt{"walk", 0};
    IntTrigger runAnimInt{"run", 1};
    IntTrigger aimAnimInt{"aim", 2};
    IntTrigger shootAnimInt{"shoot", 3};
    IntTrigger idleAnimInt{"idle", 4};
    IntTrigger deathAnimInt{"die", 5};

    // "Legacy Animations", hidden
    using Clips = std::vector<std::shared_ptr<engine::AnimationClip>>;
    Clips walkAnimations;
    Clips runAnimations;
    Clips aimAnimations;
    Clips shootAndAttackAnimations;
    Clips idleAnimations;
    Clips deathAnimations;  // only whether it is empty matters: see KillEnemy

    // "Sounds"
    float aiVolume = 0.6f;  // 0 to 1
    std::shared_ptr<engine::AudioClip> gunfireSound;
    std::shared_ptr<engine::AudioClip> enemyAlertSound;
    std::shared_ptr<engine::AudioClip> enemyDeathSound;

    // "Health"
    float enemyTakeDamageValue = 25.0f;
    float playerTakeDamageValue = 10.0f;
    bool hasDeathAnim = false;
    std::vector<std::shared_ptr<engine::Template>> deathSpawnItems;
    float delayBeforeDestroy = 3.0f;

    // "Visuals & Performance"
    bool drawRays = true;
    bool drawVisionCone = true;
    bool drawHearingRadius = true;
    bool drawOverlapSphere = false;
    float switchOffRadarDistance = 30.0f;

private:
    // Finds the player when none is set, tells the agent's scripts by "setPlayer", derives.
    void Awake() override;
    // Keeps the derived values in step with changes made while the game runs.
    void Update() override;
    void Derive();

    AnimationType animationType = AnimationType::Mechanim;  // not editable, not read
};

}  // namespace Tarvel::Kestra::Enemy
