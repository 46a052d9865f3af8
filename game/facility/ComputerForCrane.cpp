/*
 * Tags the console's object and, on use, checks the card and then sets the crane animator's flag.
 * Both the card and the animator are checked before anything is set, so a refused use leaves the
 * crane as it was.
 */
#include "game/facility/ComputerForCrane.h"

#include "engine/Register.h"
#include "engine/animation/Animator.h"
#include "game/facility/CardAccess.h"
#include "game/items/ItemTypeNames.h"

void ComputerForCrane::Start() {
    gameObject().tag = "cranecomputer";
}

bool ComputerForCrane::CraneAnimate(Inventory& inventory, ItemType& accessCardType) {
    // Written before the checks, so the caller has the required card even when the use is refused.
    accessCardType = AccessCartToOpenDoor;
    if (!HoldsCard(inventory, AccessCartToOpenDoor)) return false;
    engine::Animator* animator = CraneAnimator.get();
    if (!animator) return false;
    // Set, not toggled: the crane keeps running once started.
    animator->SetBool("isCrane", true);
    return true;
}

void ComputerForCrane::Reflect(engine::Reflector<ComputerForCrane>& r) {
    r.Field("AccessCartToOpenDoor", &ComputerForCrane::AccessCartToOpenDoor)
        .Field("CraneAnimator", &ComputerForCrane::CraneAnimator);
}

FACILITY_REGISTER(ComputerForCrane)
