#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/animation/Animator.h"
#include "game/items/ItemType.h"
#include "game/items/UseTargets.h"

class Inventory;

// A door that opens and closes for a player holding the card it requires (or for anyone).
class DoorLock : public engine::Component, public DoorLockTarget {
    FACILITY_COMPONENT(DoorLock, engine::Component)

public:
    // The card this door requires; FreeDoorAccess needs none.
    ItemType AccessCartToOpenDoor = ItemType::FreeDoorAccess;
    // The door's animator; its bool "isOpen" is the door's open state.
    engine::Ref<engine::Animator> DoorAnimator;

    // Shows the first-door message once per game, then toggles the door when the inventory
    // holds the required card. Always reports the required card in accessCardType; false when
    // the card is missing or the door has no animator.
    bool DoorAnimate(Inventory& inventory, ItemType& accessCardType) override;

private:
    // Tags its object "doorlock", by which the player's look ray knows it.
    void Start() override;

    std::string Message;
};
