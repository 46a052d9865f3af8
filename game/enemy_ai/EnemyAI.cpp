/*
 * Runs one enemy: it patrols, seeks, chases and shoots the player, gives up, and dies. Awake
 * collects the patrol points and builds the sensor cube, Start copies the tuning from AIData and
 * sets ready, and Update then works through numbered steps whose order matters. Most calls from
 * outside just set a flag or lower the health, and Update acts on the result. The patrol pause,
 * the delay before a shot and the blind time run as coroutines, each with a flag that the steps of
 * Update test. The agent's remaining distance decides both arrival and attack.
 */
#include "game/enemy_ai/EnemyAI.h"

#include <glm/glm.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MeshFilter.h"
#include "engine/Random.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/combat/PlayerHealthManager.h"
#include "game/enemy_ai/EnemyRadar.h"
#include "game/enemy_ai/TimedDestroy.h"
#include "game/enemy_ai/WaypointIdentifier.h"

namespace Tarvel::Kestra::Enemy {

using Tarvel::Kestra::HealthAndDamage::PlayerHealthManager;

namespace {

constexpr float kBlindSeconds = 10.0f;
// Serves as the agent's stopping distance and as the arrival limit in Update. The limit must not
// be smaller, or the agent would halt short of a point without counting as arrived.
constexpr float kPatrolStoppingDistance = 1.0f;

engine::GameObject* FindPlayer() {
    if (engine::GameObject* named = engine::GameObject::Find("Player")) return named;
    return engine::GameObject::FindWithTag("Player");
}

}  // namespace

void EnemyAI::Reflect(engine::Reflector<EnemyAI>& r) {
    r.Field("playerIsDead", &EnemyAI::playerIsDead)
        .Field("playerDetected", &EnemyAI::playerDetected)
        .Field("patrolReset", &EnemyAI::patrolReset)
        .Field("isSeeking", &EnemyAI::isSeeking)
        .Field("currentEnemyHealth", &EnemyAI::currentEnemyHealth)
        .Method("GotoNextPoint", &EnemyAI::GotoNextPoint)
        .Method("setPlayerDetected", &EnemyAI::setPlayerDetected)
        .Method("setPlayerNotDetected", &EnemyAI::setPlayerNotDetected)
        .Method("setResetPatrolBool", &EnemyAI::setResetPatrolBool)
        .Method("enemyTakeDamage", &EnemyAI::enemyTakeDamage)
        .Method("attackFromElsewhere", &EnemyAI::attackFromElsewhere);
}

void EnemyAI::Awake() {
    // The enemy must be a child of the agent root, which carries AIData and the waypoints.
    engine::Transform* root = transform().parent();
    if (root) info = root->gameObject().GetComponent<AIData>();
    if (!info) {
        engine::Log::Error("Tarvel.Kestra.Enemy.EnemyAI on \"" + gameObject().Path() +
                           "\": no AIData on its parent (the agent root); the enemy stays idle");
        return;
    }
    player = info->player ? info->player.get() : FindPlayer();

    // Patrol points are invisible and not solid while the game runs.
    for (engine::Transform* child : root->Children()) {
        // Only direct children of the root count, and their order becomes the patrol order.
        if (!child->gameObject().GetComponent<WaypointIdentifier>()) continue;
        patrolPoints.emplace_back(child);
        if (auto* renderer = child->gameObject().GetComponent<engine::MeshRenderer>())
            renderer->SetEnabled(false);
        if (auto* collider = child->gameObject().GetComponent<engine::Collider>())
            collider->SetEnabled(false);
    }
    waypointCount = static_cast<int>(patrolPoints.size());
    if (!player) return;  // reported when the behaviour starts

    enemySize = transform().localScale();
    playerSize = player->transform().localScale();

    engine::GameObject& sensor = engine::CreatePrimitive(engine::PrimitiveType::Cube);
    sensor.transform().SetParent(&transform(), false);
    // In local units, the sensor sits at half the enemy's y scale and has a fifth of its scale: a
    // scale of 2 gives a cube of 0.4 at height 1.
    sensor.transform().SetLocalPosition({0.0f, enemySize.y * 0.5f, 0.0f});
    sensor.transform().SetLocalScale(enemySize / 5.0f);
    sensor.name = "EnemyRadar";
    sensor.layer = gameObject().layer;  // rays that pass through the enemy pass its sensor too
    sensor.AddComponent<EnemyRadar>();
    sensor.GetComponent<engine::Collider>()->isTrigger = true;
    sensor.GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    sightObject = &sensor;

    // One invisible trigger below the player, tagged "Player", made by the first enemy.
    for (engine::Transform* child : player->transform().Children())
        if (child->gameObject().name == "playerLookAt") return;
    engine::GameObject& marker = engine::CreatePrimitive(engine::PrimitiveType::Cube);
    marker.transform().SetParent(&player->transform(), false);
    marker.transform().SetLocalPosition(glm::vec3(0.0f));
    marker.transform().SetLocalScale(playerSize / 5.0f);
    marker.name = "playerLookAt";
    marker.tag = "Player";
    engine::Runtime& runtime = engine::Runtime::Current();
    runtime.Destroy(*marker.GetComponent<engine::MeshRenderer>());
    runtime.Destroy(*marker.GetComponent<engine::MeshFilter>());
    marker.GetComponent<engine::Collider>()->isTrigger = true;
    playerLookAt = &marker;
}

// Without AIData or a player it returns before setting ready, and Update needs ready to do
// anything. Values copied here and not repeated in RefreshFromInfo, such as the animator names and
// the volume, stay as they are at this moment.
void EnemyAI::Start() {
    if (!info) return;
    if (!player) {
        engine::Log::Info("No player found. Please attach aplayer ot target");
        return;
    }
    ammountOfPlayerDamage = info->playerTakeDamageValue;
    ammountOfEnemyDamage = info->enemyTakeDamageValue;
    delayBeforeDestroy = info->delayBeforeDestroy;
    enableCrossFade = info->enableCrossFade;
    animationType = AnimationType::Mechanim;
    idleAnimTrigger = info->idleAnimTrigger;
    walkAnimTrigger = info->walkAnimTrigger;
    runAnimTrigger = info->runAnimTrigger;
    aimAnimTrigger = info->aimAnimTrigger;
    shootAnimTrigger = info->shootAnimTrigger;
    deathAnimTrigger = info->deathAnimTrigger;
    idleBoolParam = info->idleBoolParam;
    walkBoolParam = info->walkBoolParam;
    runBoolParam = info->runBoolParam;
    aimBoolParam = info->aimBoolParam;
    shootBoolParam = info->shootBoolParam;
    deathBoolParam = info->deathBoolParam;
    idleAnimInt = info->idleAnimInt;
    walkAnimInt = info->walkAnimInt;
    runAnimInt = info->runAnimInt;
    aimAnimInt = info->aimAnimInt;
    shootAnimInt = info->shootAnimInt;
    deathAnimInt = info->deathAnimInt;
    walkAnimations = info->walkAnimations;
    runAnimations = info->runAnimations;
    aimAnimations = info->aimAnimations;
    shootAnimations = info->shootAndAttackAnimations;
    idleAnimations = info->idleAnimations;
    deathAnimations = info->deathAnimations;
    deathSpawnItems = info->deathSpawnItems;
    gunfireSound = info->gunfireSound;
    enemyAlertSound = info->enemyAlertSound;
    enemyDeathSound = info->enemyDeathSound;

    agent = GetComponent<engine::NavMeshAgent>();
    if (!agent) agent = &gameObject().AddComponent<engine::NavMeshAgent>();
    agent->angularSpeed = 360.0f;
    agent->speed = info->walkSpeed;
    agent->autoBraking = false;
    agent->stoppingDistance = kPatrolStoppingDistance;

    minAttackDistance = info->minAttackDistance;
    maxAttackDistance = info->maxAttackDistance;

    mSource = GetComponent<engine::AudioSource>();
    if (!mSource) mSource = &gameObject().AddComponent<engine::AudioSource>();
    mSource->volume = info->aiVolume;

    if (info->enemyBehavior == AIData::EnemyType::Standing) {
        enemyType = 2;
        // With no points left, and a type other than 1, resetPatrol sends the enemy back to
        // defaultPos.
        patrolPoints.clear();
    } else {
        enemyType = 1;
    }
    defaultPos = transform().position();
    positionToInvestigate = defaultPos;
    isWaiting = false;
    // Drawn once per enemy, so a group does not halt on one ring: with the defaults each gets its
    // own distance between 4 and 8. Later changes to the two limits do not draw it again.
    distanceToAttackFrom = engine::Random::Range(minAttackDistance, maxAttackDistance);

    if (!GetComponent<engine::Animation>()) gameObject().AddComponent<engine::Animation>();
    animator = GetComponent<engine::Animator>();
    triggerType = info->triggerType;
    PlayIdleAnim();
    // Set last, since Update relies on everything above.
    ready = true;
}

// This enemy's death is settled before any movement, and resets come before the chase, which tests
// playerDetected after the reset has cleared it.
void EnemyAI::Update() {
    if (!ready || !info || !player || !agent) return;
    // 1. The sensor faces where the agent root faces, relative to this enemy.
    // Set only when it turned: every transform change makes the next physics query bring all
    // colliders up to date, and twenty enemies each turning their sensor cost twenty of those.
    if (sightObject) {
        const glm::quat facing = glm::normalize(transform().parent()->rotation());
        if (sightObject->transform().localRotation() != facing)
            sightObject->transform().SetLocalRotation(facing);
    }
    // 2.–4.
    RefreshFromInfo();
    // 5.
    WatchPlayerHealth();
    // 6.
    if (currentEnemyHealth <= 0 && !hasKilledEnemy) {
        // Played from a place of its own: this source is stopped and removed right after.
        if (enemyDeathSound)
            engine::AudioSource::PlayClipAtPoint(enemyDeathSound, transform().position(),
                                                 mSource ? mSource->volume : 1.0f);
        // Sets hasKilledEnemy, which keeps this block, and so the death sound, from running twice.
        KillEnemy();
    }
    // A dead enemy that stays for its death animation neither patrols nor chases nor strikes.
    if (hasKilledEnemy) return;
    // 7.
    if (!playerDetected && !isWaiting && RemainingDistance() <= kPatrolStoppingDistance)
        GotoNextPoint();
    // 8.
    if (playerIsDead || patrolReset) {
        // resetPatrol clears playerIsDead and patrolReset, so one request leads to one reset.
        playerDetected = false;
        resetPatrol();
    }
    // 9. Given up in the next frame's reset.
    if (playerDetected && RemainingDistance() > retreatDistance) patrolReset = true;
    // 10.
    SwitchSensor();
    // 11.
    Seek();
    // 12.
    ChaseAndAttack();
}

// Copies again the values that may be tuned during play; it runs before the steps that use them.
void EnemyAI::RefreshFromInfo() {
    gunfireSound = info->gunfireSound;
    walkSpeed = info->walkSpeed;
    runSpeed = info->runSpeed;
    maxPatrolWaitTime = info->maxPatrolWaitTime;
    maxAttackDistance = info->maxAttackDistance;
    minAttackDistance = info->minAttackDistance;
    randomPatroler = info->randomPatroler;
    // Never below both sensing ranges.
    switchOffRadarDistance = info->switchOffRadarDistance;
    // Raised only when below both ranges. With sight 12 and hearing 15, a setting of 10 becomes
    // 15, while 13 stays 13.
    if (switchOffRadarDistance < info->sightDistance &&
        switchOffRadarDistance < info->hearingRadius)
        switchOffRadarDistance = std::max(info->sightDistance, info->hearingRadius);
    retreatDistance = info->retreatDistance;
    hasDeathAnim = info->hasDeathAnim;
}

void EnemyAI::WatchPlayerHealth() {
    if (PlayerHealthManager::currentPlayerHealth > 0) return;
    // Resetting the health below erases the sign of death, so this flag carries it to the reset
    // step of the same frame.
    playerIsDead = true;
    PlayerHealthManager::ResetHealth();
}

void EnemyAI::SwitchSensor() {
    if (!sightObject) return;
    const float distance = getDistanceToPlayer();
    // At exactly the cutoff the sensor is off; nearer, it comes back unless the blind time is
    // still running.
    if (distance >= switchOffRadarDistance) {
        sightObject->SetActive(false);
    } else if (!enemyRetreating && !sightObject->activeSelf()) {
        sightObject->SetActive(true);
    }
}

void EnemyAI::Seek() {
    if (!isSeeking) return;
    // Read anew each frame, so the search follows a moving player rather than one remembered spot.
    positionToInvestigate = PlayerPosition();
    SetDestination(positionToInvestigate);
    const glm::vec3 offset = transform().position() - positionToInvestigate;
    // Compares squares to avoid a root: 1e-10 is the square of 0.00001 units.
    if (glm::dot(offset, offset) >= 1e-10f) return;
    isSeeking = false;
    if (HasPatrolPoints()) StartCoroutine(pauseAndContinuePatrol());
}

// Running depends on the straight-line distance, shooting on the length of the path: behind a wall
// the player may be near in a line and still out of attack range along the path.
void EnemyAI::ChaseAndAttack() {
    if (!playerDetected) return;
    if (enemyAlertSound && !hasPlayedDetectSound && mSource) mSource->PlayOneShot(enemyAlertSound);
    // Set even without a sound; resetPatrol clears it so that the next sighting can alert again.
    hasPlayedDetectSound = true;
    isSeeking = false;
    const glm::vec3 target = PlayerPosition();
    SetDestination(target);
    // Replaces the patrol value until resetPatrol or a patrol pause puts it back.
    agent->stoppingDistance = distanceToAttackFrom;
    if (getDistanceToPlayer() > distanceToAttackFrom) {
        PlayRunAnim();
        agent->speed = runSpeed;
    }
    if (RemainingDistance() <= distanceToAttackFrom) {
        PlayShootAnim();
        // Turns about the vertical axis only.
        const glm::vec3 own = transform().position();
        const glm::vec3 facing(target.x, own.y, target.z);
        if (facing != own) transform().LookAt(facing);
        // hasFiredOne is true while a shot is pending, so the frames in between start no second
        // one.
        if (!playerIsDead && !hasFiredOne) StartCoroutine(addShootingRandomness());
    }
}

void EnemyAI::GotoNextPoint() {
    if (HasPatrolPoints()) StartCoroutine(pauseAndContinuePatrol());
}

float EnemyAI::getDistanceToPlayer() const {
    if (!player) return 0.0f;
    return glm::distance(transform().position(), player->transform().position());
}

// Only marks the player as seen; the chase begins when Update reaches ChaseAndAttack.
void EnemyAI::setPlayerDetected() {
    playerDetected = true;
}

void EnemyAI::setPlayerNotDetected() {
    playerDetected = false;
}

void EnemyAI::setResetPatrolBool() {
    patrolReset = true;
}

void EnemyAI::enemyTakeDamage() {
    // Only lowers the health; death follows in Update. At the default 25 per hit, four hits take
    // off 100.
    currentEnemyHealth -= ammountOfEnemyDamage;
}

void EnemyAI::attackFromElsewhere() {
    StartCoroutine(addShootingRandomness());
}

void EnemyAI::resetPatrol() {
    hasPlayedDetectSound = false;
    // Must be tested before playerIsDead is cleared below. A chase that was merely given up does
    // not blind the enemy.
    if (playerIsDead && sightObject) {
        sightObject->SetActive(false);
        StartCoroutine(reEnableSight());
    }
    playerIsDead = false;
    playerDetected = false;
    patrolReset = false;
    isSeeking = false;
    agent->speed = walkSpeed;
    agent->stoppingDistance = kPatrolStoppingDistance;
    PlayWalkAnim();
    if (enemyType == 1 && HasPatrolPoints())
        goToNextPointDirect();
    else
        SetDestination(defaultPos);
}

// Heads for a point at once, without the wait of pauseAndContinuePatrol.
void EnemyAI::goToNextPointDirect() {
    if (HasPatrolPoints() && (randomPatroler || enemyType == 1)) {
        if (engine::Transform* point = patrolPoints[static_cast<size_t>(destPoint)].get())
            SetDestination(point->position());
        // destPoint names the point to head for next, so it moves on only after its use above.
        NextPatrolIndex();
    } else {
        SetDestination(defaultPos);
    }
    PlayWalkAnim();
}

void EnemyAI::NextPatrolIndex() {
    const int count = static_cast<int>(patrolPoints.size());
    if (count == 0) return;
    if (!randomPatroler) {
        // With three points the index runs 0, 1, 2, 0.
        destPoint = (destPoint + 1) % count;
        return;
    }
    // A different point each time; with a single point there is no other to draw.
    if (count < 2) return;
    // Draws until the number differs, which can end only with two or more points; the check above
    // ensures that.
    const int previous = destPoint;
    while (destPoint == previous) destPoint = engine::Random::Range(0, count);
}

void EnemyAI::shoot() {
    // Sounds once per shot: addShootingRandomness clears the flag after each call.
    if (gunfireSound && !hasPlayedShootingSound && mSource) mSource->PlayOneShot(gunfireSound);
    hasPlayedShootingSound = true;
    if (player) player->SendMessage("PlayerTakeDamage", ammountOfPlayerDamage);
}

// Either leaves the body lying, or removes the whole agent root and drops the death items. The
// body stays only when hasDeathAnim is set and the clip list is not empty, though the clips
// themselves are not played here.
void EnemyAI::KillEnemy() {
    hasKilledEnemy = true;
    if (mSource) mSource->Stop();
    if (hasDeathAnim && !deathAnimations.empty()) {
        PlayDeathAnim();
        // It lies where it fell: no more walking and no more sensing.
        agent->isStopped = true;
        if (sightObject) sightObject->SetActive(false);
        return;
    }
    engine::Runtime& runtime = engine::Runtime::Current();
    engine::GameObject& root = transform().parent()->gameObject();
    if (deathSpawnItems.empty()) {
        runtime.Destroy(root);
        return;
    }
    // Taken before Destroy, while the transform can still be relied on.
    const glm::vec3 position = transform().position();
    runtime.Destroy(root);
    for (const auto& item : deathSpawnItems) {
        if (!item) continue;
        if (engine::GameObject* copy =
                runtime.Instantiate(*item, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)))
            copy->AddComponent<TimedDestroy>();
    }
}

engine::Routine EnemyAI::pauseAndContinuePatrol() {
    agent->stoppingDistance = kPatrolStoppingDistance;
    // Set before the wait: the enemy is still within reach of its point, and Update would
    // otherwise start another pause each frame.
    isWaiting = true;
    PlayIdleAnim();
    // With the default maximum of 4 the pause lies between 1 and 4 seconds. A maximum of 2 gives a
    // range of -1 to 2, and a draw of zero or less becomes 1 second.
    const float pause = engine::Random::Range(maxPatrolWaitTime - 3.0f, maxPatrolWaitTime);
    co_await engine::WaitForSeconds{pause > 0 ? pause : 1.0f};
    if (HasPatrolPoints()) {
        if (engine::Transform* point = patrolPoints[static_cast<size_t>(destPoint)].get())
            SetDestination(point->position());
        NextPatrolIndex();
    }
    PlayWalkAnim();
    isWaiting = false;
}

// Holds one shot back by a random time, so that enemies attacking together tend not to fire in
// step.
engine::Routine EnemyAI::addShootingRandomness() {
    hasFiredOne = true;
    co_await engine::WaitForSeconds{engine::Random::Range(0.8f, 1.6f)};
    shoot();
    // Lets ChaseAndAttack order the next shot; clearing the sound flag as well makes that one
    // heard.
    hasFiredOne = false;
    hasPlayedShootingSound = false;
}

engine::Routine EnemyAI::reEnableSight() {
    // Keeps SwitchSensor from turning the sensor on again before the wait is over.
    enemyRetreating = true;
    co_await engine::WaitForSeconds{kBlindSeconds};
    if (sightObject) sightObject->SetActive(true);
    enemyRetreating = false;
}

void EnemyAI::PlayIdleAnim() {
    PlayState(idleAnimTrigger, idleBoolParam, idleAnimInt);
}
void EnemyAI::PlayWalkAnim() {
    PlayState(walkAnimTrigger, walkBoolParam, walkAnimInt);
}
void EnemyAI::PlayRunAnim() {
    PlayState(runAnimTrigger, runBoolParam, runAnimInt);
}
void EnemyAI::PlayShootAnim() {
    PlayState(shootAnimTrigger, shootBoolParam, shootAnimInt);
}
void EnemyAI::PlayDeathAnim() {
    PlayState(deathAnimTrigger, deathBoolParam, deathAnimInt);
}

// Puts the animator into one state. The caller passes all three forms of it, and triggerType picks
// the one used.
void EnemyAI::PlayState(const std::string& trigger, const std::string& boolName,
                        const IntTrigger& integer) {
    // Without an animator the enemy simply shows no states.
    if (animationType != AnimationType::Mechanim || !animator) return;
    switch (triggerType) {
        case MechanimTriggerType::Int:
            animator->SetInteger(integer.triggerName, integer.intValue);
            break;
        case MechanimTriggerType::Bool:
            animator->SetBool(boolName, true);
            ResetAllBoolsExcept(boolName);
            break;
        case MechanimTriggerType::Trigger:
            animator->SetTrigger(trigger);
            // A trigger stays set until a transition uses it up, so one left over could switch to
            // an outdated state later.
            ResetAllTriggersExcept(trigger);
            break;
    }
}

void EnemyAI::ResetAllTriggersExcept(const std::string& trigger) {
    for (const std::string* name : {&idleAnimTrigger, &walkAnimTrigger, &runAnimTrigger,
                                    &aimAnimTrigger, &shootAnimTrigger, &deathAnimTrigger})
        if (*name != trigger) animator->ResetTrigger(*name);
}

// Names are compared by their text, so a parameter shared by two states is not switched off for
// either.
void EnemyAI::ResetAllBoolsExcept(const std::string& trigger) {
    for (const std::string* name : {&idleBoolParam, &walkBoolParam, &runBoolParam, &aimBoolParam,
                                    &shootBoolParam, &deathBoolParam})
        if (*name != trigger) animator->SetBool(*name, false);
}

// Needs a player; Update has checked for one before the steps that call this.
glm::vec3 EnemyAI::PlayerPosition() const {
    return player->transform().position();
}

void EnemyAI::SetDestination(const glm::vec3& target) {
    if (agent) agent->SetDestination(target);
}

float EnemyAI::RemainingDistance() const {
    return agent ? agent->remainingDistance() : 0.0f;
}

engine::GameObject* EnemyAI::Sensor() const {
    return sightObject.get();
}

engine::NavMeshAgent* EnemyAI::Agent() const {
    return agent.get();
}

// The first match wins, so the order ranks the states: a dead enemy reads "Dead" even if it had
// detected the player.
std::string EnemyAI::StateLabel() const {
    if (hasKilledEnemy) return "Dead";
    if (enemyRetreating) return "Blind";
    if (playerDetected) return RemainingDistance() <= distanceToAttackFrom ? "Attack" : "Chase";
    if (isSeeking) return "Seek";
    if (isWaiting) return "Pause";
    return "Patrol";
}

}  // namespace Tarvel::Kestra::Enemy

FACILITY_REGISTER(Tarvel::Kestra::Enemy::EnemyAI)
