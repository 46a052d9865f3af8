/*
 * Polls the crouch flag and, once it is off or no controller exists, destroys its own object and
 * ends the monster's decoy state, so its next arrival attacks.
 */
#include "game/combat/FakeTarget.h"

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "game/combat/EnemyAI.h"
#include "game/controls/PlayerJoystickController.h"

void FakeTarget::Reflect(engine::Reflector<FakeTarget>&) {}

void FakeTarget::Update() {
    if (PlayerJoystickController::instance && PlayerJoystickController::instance->isCrouch) return;
    engine::Destroy(gameObject());
    if (!EnemyAI::inctanse) return;
    EnemyAI::inctanse->target = EnemyAI::inctanse->playerTarget;
    EnemyAI::inctanse->isFake = false;
}

FACILITY_REGISTER(FakeTarget)
