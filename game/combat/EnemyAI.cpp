/*
 * Each frame measures the distance to the target, sends the agent to its next patrol point when it
 * has nearly arrived, then lets a chase or an arrival override the pose and destination just set.
 * Start has to find the agent before it asks for the first patrol point. Between frames, scream_hi
 * limits the chase sound to one per approach, and isFake makes an arrival end the decoy instead of
 * attacking.
 */
#include "game/combat/EnemyAI.h"

#include <glm/geometric.hpp>

#include "engine/Register.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"

engine::Ref<EnemyAI> EnemyAI::inctanse;

void EnemyAI::Reflect(engine::Reflector<EnemyAI>& r) {
    r.Field("target", &EnemyAI::target)
        .Field("playerTarget", &EnemyAI::playerTarget)
        .Field("patrolTarget", &EnemyAI::patrolTarget)
        .Field("disctnce", &EnemyAI::disctnce)
        .Field("isFake", &EnemyAI::isFake)
        .Field("targeFind", &EnemyAI::targeFind)
        .Field("scream_hi", &EnemyAI::scream_hi);
}

void EnemyAI::Awake() {
    inctanse = this;
}

void EnemyAI::Start() {
    scream_hi = false;
    myAnim = GetComponent<engine::Animator>();
    myAgent = GetComponent<engine::NavMeshAgent>();
    target = playerTarget;
    GotoNextPoint();
    SetAnimatorState(true, false, false);
}

void EnemyAI::GotoNextPoint() {
    if (patrolTarget.empty() || !myAgent) return;
    const auto& point = patrolTarget[static_cast<size_t>(destPoint)];
    if (point) myAgent->SetDestination(point->position());
    // Advances past an empty entry too; with 3 points the index runs 0, 1, 2 and back to 0.
    destPoint = (destPoint + 1) % static_cast<int>(patrolTarget.size());
}

void EnemyAI::Update() {
    // Without a target there is nothing to measure; the patrol goes on.
    disctnce = target ? glm::distance(transform().position(), target->position()) : 0.0f;
    // A pending path has no settled length yet, so its distance must not count as an arrival.
    if (myAgent && !myAgent->pathPending() && myAgent->remainingDistance() < kPatrolArrival)
        GotoNextPoint();
    SetAnimatorState(true, false, false);
    if (!target) return;
    // With the default range, 5 units chases, 1 unit arrives and 9 units leaves the patrol
    // running.
    if (disctnce >= kAttackDistance && disctnce <= targeFind) Chase();
    if (disctnce < kAttackDistance) Arrive();
}

void EnemyAI::Chase() {
    // Tested before the flag is set below, so later frames of the same approach stay silent until
    // Arrive clears it.
    if (!scream_hi) PlaySound(PlayedSound("scream_hi"));
    if (myAgent) {
        myAgent->SetEnabled(true);
        myAgent->SetDestination(target->position());
    }
    SetAnimatorState(true, false, false);
    scream_hi = true;
}

void EnemyAI::Arrive() {
    scream_hi = false;
    if (!isFake) {
        SetAnimatorState(false, true, false);
        return;
    }
    isFake = false;
    target = playerTarget;
    targeFind = kChaseDistanceAfterDecoy;
    SetAnimatorState(false, false, true);
    PlaySound(PlayedSound("scream"));
}

void EnemyAI::SetAnimatorState(bool run, bool attack, bool scream) {
    if (!myAnim) return;
    myAnim->SetBool("isIdle", false);
    myAnim->SetBool("isRun", run);
    myAnim->SetBool("isAttack", attack);
    myAnim->SetBool("isScream", scream);
}

void EnemyAI::PlaySound(const char* name) {
    if (AudioManager2::Instance) AudioManager2::Instance->Play(name);
}

FACILITY_REGISTER(EnemyAI)
