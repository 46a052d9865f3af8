#pragma once

#include "engine/Component.h"
#include "engine/animation/Animator.h"
#include "game/items/ItemType.h"
#include "game/items/UseTargets.h"

class Inventory;

// The console that starts the crane for a player holding the card it requires.
class ComputerForCrane : public engine::Component, public CraneConsoleTarget {
    FACILITY_COMPONENT(ComputerForCrane, engine::Component)

public:
    // The card the console requires; FreeDoorAccess needs none.
    ItemType AccessCartToOpenDoor = ItemType::FreeDoorAccess;
    // The crane's animator; its bool "isCrane" starts the crane, and stays set.
    engine::Ref<engine::Animator> CraneAnimator;

    // Starts the crane when the inventory holds the required card. Always reports the required
    // card in accessCardType; false when the card is missing or there is no animator.
    bool CraneAnimate(Inventory& inventory, ItemType& accessCardType) override;

private:
    // Tags its object "cranecomputer", by which the player's look ray knows it.
    void Start() override;
};
