#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/enemy_ai/AIData.h"
#include "game/enemy_ai/RadarReport.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class NavMeshAgent;
class Transform;
struct Template;
}  // namespace engine

namespace Tarvel::Kestra::Enemy {

// The brain of one enemy, on the enemy object below its agent root (which carries AIData).
// It patrols its waypoints, pauses at each, seeks a player it hears, chases and strikes a
// player it sees, gives up a chase that grows too long, goes blind for a while after the
// player's death, and dies when its health is gone. Its state is a set of flags; the sensor
// below it writes playerDetected and isSeeking.
class EnemyAI : public engine::Component, public RadarReport {
    FACILITY_COMPONENT(EnemyAI, engine::Component)

public:
    // The player's health was seen at or below zero; cleared by the reset.
    bool playerIsDead = false;
    // Seen by the sensor; cleared when the sensor is switched on and by the reset.
    bool playerDetected = false;
    // Asks the next frame's reset step to go back to patrolling.
    bool patrolReset = false;
    // Heard by the sensor; cleared by the reset, by a sighting and on arrival.
    bool isSeeking = false;
    float currentEnemyHealth = 100.0f;

    // Starts the pause at the current patrol point, if there are patrol points.
    void GotoNextPoint();
    // Straight-line distance between this enemy and the player.
    float getDistanceToPlayer() const;
    void setPlayerDetected();
    void setPlayerNotDetected();
    void setResetPatrolBool();
    // One hit: the health drops by the configured damage; at zero the next frame removes it.
    void enemyTakeDamage();
    // Starts a strike at once, whatever the state, even while another is pending.
    void attackFromElsewhere();

    // For the debug overlay and tests.
    bool IsWaiting() const { return isWaiting; }
    bool IsRetreating() const { return enemyRetreating; }
    bool IsDead() const { return hasKilledEnemy; }
    bool HasStrikePending() const { return hasFiredOne; }
    float AttackDistance() const { return distanceToAttackFrom; }
    int DestinationPoint() const { return destPoint; }
    engine::GameObject* Sensor() const;
    engine::NavMeshAgent* Agent() const;
    // "Patrol", "Pause", "Seek", "Chase", "Attack", "Blind" or "Dead".
    std::string StateLabel() const;

private:
    void Awake() override;
    void Start() override;
    void Update() override;
    void ReportSeen(bool seen) override { playerDetected = seen; }
    void ReportHeard(bool heard) override { isSeeking = heard; }

    // Frame steps that take more than a line.
    void RefreshFromInfo();
    void WatchPlayerHealth();
    void ChaseAndAttack();
    void SwitchSensor();
    void Seek();

    void resetPatrol();
    void goToNextPointDirect();
    void shoot();
    // Removes the dead enemy, or lets it lie while its death animation plays.
    void KillEnemy();
    void NextPatrolIndex();

    engine::Routine pauseAndContinuePatrol();
    engine::Routine addShootingRandomness();
    engine::Routine reEnableSight();

    // The animation driver: one operation per state, writing the configured parameter kind.
    void PlayIdleAnim();
    void PlayWalkAnim();
    void PlayRunAnim();
    void PlayShootAnim();
    void PlayDeathAnim();
    void PlayState(const std::string& trigger, const std::string& boolName,
                   const IntTrigger& integer);
    void ResetAllTriggersExcept(const std::string& trigger);
    void ResetAllBoolsExcept(const std::string& trigger);

    bool HasPatrolPoints() const { return !patrolPoints.empty(); }
    glm::vec3 PlayerPosition() const;
    void SetDestination(const glm::vec3& target);
    float RemainingDistance() const;

    std::vector<engine::Ref<engine::Transform>> patrolPoints;  // child order of the agent root
    engine::Ref<engine::GameObject> player;
    std::shared_ptr<engine::AudioClip> gunfireSound, enemyAlertSound, enemyDeathSound;
    float walkSpeed = 0, runSpeed = 0, maxPatrolWaitTime = 0, maxAttackDistance = 0,
          minAttackDistance = 0;
    int enemyType = 1;  // 1 patrols, 2 stands
    engine::Ref<engine::NavMeshAgent> agent;
    glm::vec3 defaultPos{0.0f};
    glm::vec3 enemySize{1.0f}, playerSize{1.0f};
    glm::vec3 positionToInvestigate{0.0f};
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::AudioSource> mSource;
    engine::Ref<engine::GameObject> playerLookAt;  // only if this enemy made the marker
    engine::Ref<engine::GameObject> sightObject;
    std::vector<std::shared_ptr<engine::Template>> deathSpawnItems;
    int destPoint = 0;
    float distanceToAttackFrom = 0;
    float ammountOfPlayerDamage = 0;
    float ammountOfEnemyDamage = 0;
    float switchOffRadarDistance = 0;
    float retreatDistance = 0;
    float delayBeforeDestroy = 0;
    bool hasFiredOne = false;
    bool isWaiting = false;
    bool hasDeathAnim = false;
    int waypointCount = 0;
    bool enemyRetreating = false;
    bool hasKilledEnemy = false;
    bool randomPatroler = false;
    bool hasPlayedDetectSound = false;
    bool hasPlayedShootingSound = false;
    engine::Ref<AIData> info;

    AnimationType animationType = AnimationType::Mechanim;
    MechanimTriggerType triggerType = MechanimTriggerType::Trigger;
    bool enableCrossFade = true;
    std::string idleAnimTrigger, walkAnimTrigger, runAnimTrigger, aimAnimTrigger, shootAnimTrigger,
        deathAnimTrigger;
    std::string idleBoolParam, walkBoolParam, runBoolParam, aimBoolParam, shootBoolParam,
        deathBoolParam;
    IntTrigger idleAnimInt, walkAnimInt, runAnimInt, aimAnimInt, shootAnimInt, deathAnimInt;
    AIData::Clips walkAnimations, runAnimations, aimAnimations, shootAnimations, idleAnimations,
        deathAnimations;

    bool ready = false;  // has a configuration and a player; without them it does nothing
};

}  // namespace Tarvel::Kestra::Enemy
