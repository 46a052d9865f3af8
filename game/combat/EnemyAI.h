#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class NavMeshAgent;
class Transform;
}  // namespace engine

// The story monster (not the configurable Tarvel::Kestra::Enemy::EnemyAI): patrols its points
// in a cycle, chases with a scream once its target is within `targeFind`, and takes the attack
// pose within 2 units. It hurts nobody itself; its body's "enemy" collider does, through the
// player's Health. A decoy monster (`isFake`) screams when it reaches its target instead, then
// turns to the player and from then on chases only within 5 units.
class EnemyAI : public engine::Component {
    FACILITY_COMPONENT(EnemyAI, engine::Component)

public:
    // The monster created last; the decoy reaches it here.
    static engine::Ref<EnemyAI> inctanse;

    engine::Ref<engine::Transform> target;  // what it measures and chases; the player at start
    engine::Ref<engine::Transform> playerTarget;
    std::vector<engine::Ref<engine::Transform>> patrolTarget;  // visited in order, cyclically
    float disctnce = 0.0f;  // straight-line distance to the target, this frame
    bool isFake = false;
    float targeFind = 8.0f;  // chase distance; 5 once a decoy approach has ended
    bool scream_hi = false;  // the chase scream has sounded for this approach

    static constexpr float kAttackDistance = 2.0f;
    static constexpr float kPatrolArrival = 0.5f;
    static constexpr float kChaseDistanceAfterDecoy = 5.0f;

private:
    void Awake() override;
    void Start() override;
    void Update() override;
    // Heads for the next patrol point; with none the agent keeps its destination.
    void GotoNextPoint();
    void Chase();
    void Arrive();
    // Sets the four animator flags so that exactly the named one is on.
    void SetAnimatorState(bool run, bool attack, bool scream);
    void PlaySound(const char* name);

    engine::Ref<engine::NavMeshAgent> myAgent;
    int destPoint = 0;
    engine::Ref<engine::Animator> myAnim;
};
