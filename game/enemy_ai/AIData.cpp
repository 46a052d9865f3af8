/*
 * Holds the tuning values of one enemy and keeps two values derived from them. Awake settles which
 * object is the player and broadcasts it. Awake and Update both run Derive, which sets
 * retreatDistance from the sight range and copies the removal delay into a static shared by all
 * instances. EnemyAI takes its settings from here, some once in Start and some again while it
 * updates, so a change during play reaches it only for the second kind.
 */
#include "game/enemy_ai/AIData.h"

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Template.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"

// A value added to either enum needs a pair here to have a name.
FACILITY_ENUM_NAMES(Tarvel::Kestra::Enemy::AIData::EnemyType,
                    {"Patroling", Tarvel::Kestra::Enemy::AIData::EnemyType::Patroling},
                    {"Standing", Tarvel::Kestra::Enemy::AIData::EnemyType::Standing})
FACILITY_ENUM_NAMES(Tarvel::Kestra::Enemy::MechanimTriggerType,
                    {"Trigger", Tarvel::Kestra::Enemy::MechanimTriggerType::Trigger},
                    {"Bool", Tarvel::Kestra::Enemy::MechanimTriggerType::Bool},
                    {"Int", Tarvel::Kestra::Enemy::MechanimTriggerType::Int})

namespace Tarvel::Kestra::Enemy {

// One value for all enemies: with delays of 3 and 5 seconds in the scene, it holds whichever the
// last Derive wrote.
float AIData::delayB4Destroy = 0.0f;

void IntTrigger::Reflect(engine::Reflector<IntTrigger>& r) {
    r.Field("triggerName", &IntTrigger::triggerName).Field("intValue", &IntTrigger::intValue);
}

// Group titles the fields that follow it, while Hidden marks the field just before it, so a Hidden
// call must stay directly behind its field when lines are moved.
void AIData::Reflect(engine::Reflector<AIData>& r) {
    r.Field("player", &AIData::player)
        .Group("AI Agent")
        .Field("walkSpeed", &AIData::walkSpeed)
        .Field("runSpeed", &AIData::runSpeed)
        .Field("maxPatrolWaitTime", &AIData::maxPatrolWaitTime)
        .Field("maxAttackDistance", &AIData::maxAttackDistance)
        .Field("minAttackDistance", &AIData::minAttackDistance)
        .Field("retreatDistance", &AIData::retreatDistance)
        .Hidden()
        .Field("enemyBehavior", &AIData::enemyBehavior)
        .Field("randomPatroler", &AIData::randomPatroler)
        .Group("Sensors")
        .Field("sightDistance", &AIData::sightDistance)
        .Field("viewAngle", &AIData::viewAngle)
        .Field("canHear", &AIData::canHear)
        .Field("hearingRadius", &AIData::hearingRadius)
        .Field("audibilityThreshold", &AIData::audibilityThreshold)
        .Group("Mechanim Animations")
        .Field("triggerType", &AIData::triggerType)
        .Field("enableCrossFade", &AIData::enableCrossFade)
        .Group("Triggers")
        .Field("walkAnimTrigger", &AIData::walkAnimTrigger)
        .Field("runAnimTrigger", &AIData::runAnimTrigger)
        .Field("aimAnimTrigger", &AIData::aimAnimTrigger)
        .Field("shootAnimTrigger", &AIData::shootAnimTrigger)
        .Field("idleAnimTrigger", &AIData::idleAnimTrigger)
        .Field("deathAnimTrigger", &AIData::deathAnimTrigger)
        .Group("Bools")
        .Field("walkBoolParam", &AIData::walkBoolParam)
        .Field("runBoolParam", &AIData::runBoolParam)
        .Field("aimBoolParam", &AIData::aimBoolParam)
        .Field("shootBoolParam", &AIData::shootBoolParam)
        .Field("idleBoolParam", &AIData::idleBoolParam)
        .Field("deathBoolParam", &AIData::deathBoolParam)
        .Group("Ints")
        .Field("walkAnimInt", &AIData::walkAnimInt)
        .Field("runAnimInt", &AIData::runAnimInt)
        .Field("aimAnimInt", &AIData::aimAnimInt)
        .Field("shootAnimInt", &AIData::shootAnimInt)
        .Field("idleAnimInt", &AIData::idleAnimInt)
        .Field("deathAnimInt", &AIData::deathAnimInt)
        .Group("Legacy Animations")
        .Field("walkAnimations", &AIData::walkAnimations)
        .Hidden()
        .Field("runAnimations", &AIData::runAnimations)
        .Hidden()
        .Field("aimAnimations", &AIData::aimAnimations)
        .Hidden()
        .Field("shootAndAttackAnimations", &AIData::shootAndAttackAnimations)
        .Hidden()
        .Field("idleAnimations", &AIData::idleAnimations)
        .Hidden()
        .Field("deathAnimations", &AIData::deathAnimations)
        .Hidden()
        .Group("Sounds")
        .Field("aiVolume", &AIData::aiVolume)
        .Field("gunfireSound", &AIData::gunfireSound)
        .Field("enemyAlertSound", &AIData::enemyAlertSound)
        .Field("enemyDeathSound", &AIData::enemyDeathSound)
        .Group("Health")
        .Field("enemyTakeDamageValue", &AIData::enemyTakeDamageValue)
        .Field("playerTakeDamageValue", &AIData::playerTakeDamageValue)
        .Field("hasDeathAnim", &AIData::hasDeathAnim)
        .Field("deathSpawnItems", &AIData::deathSpawnItems)
        .Field("delayBeforeDestroy", &AIData::delayBeforeDestroy)
        .Group("Visuals & Performance")
        .Field("drawRays", &AIData::drawRays)
        .Field("drawVisionCone", &AIData::drawVisionCone)
        .Field("drawHearingRadius", &AIData::drawHearingRadius)
        .Field("drawOverlapSphere", &AIData::drawOverlapSphere)
        .Field("switchOffRadarDistance", &AIData::switchOffRadarDistance);
}

void AIData::Awake() {
    // A player set beforehand is kept; otherwise the name is tried before the tag, the same order
    // as FindPlayer in EnemyAI.
    if (!player) {
        player = engine::GameObject::Find("Player");
        if (!player) player = engine::GameObject::FindWithTag("Player");
    }
    // Sent even when both searches fail, so receivers must be ready for an empty player.
    gameObject().BroadcastMessage("setPlayer", engine::Value(player));
    // Makes retreatDistance valid before the first Update, whatever value was stored in the field.
    Derive();
}

void AIData::Update() {
    // Overwrites any value put into retreatDistance from outside; to change it, change
    // sightDistance.
    Derive();
}

// Both results depend only on fields of this object, so it may run any number of times. With the
// default sight range of 12, retreatDistance is 12 + 4 = 16.
void AIData::Derive() {
    // One third beyond the sight range: a chase whose path grows longer than this is given up.
    retreatDistance = sightDistance + sightDistance / 3.0f;
    delayB4Destroy = delayBeforeDestroy;
}

}  // namespace Tarvel::Kestra::Enemy

FACILITY_REGISTER(Tarvel::Kestra::Enemy::AIData)
