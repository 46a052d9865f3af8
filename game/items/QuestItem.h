#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "game/items/InventoryItem.h"

namespace engine {
class Outline;
}

class ItemHolder;

// A collectable object in the level: a look-ray target (tag "questItem") with a highlight that
// shows while the player aims at it. Its object's name is its identity in the save file.
class QuestItem : public engine::Component {
    FACILITY_COMPONENT(QuestItem, engine::Component)

public:
    // What picking this object up gives.
    std::shared_ptr<InventoryItem> item;
    // The highlight on this object; found at start, and off until the player aims at it.
    engine::Ref<engine::Outline> outline;

    // Adds `item` to the inventory (the caller checks the size limit), plays "pickup" and
    // hides this object for the rest of the scene. False, with an error logged, when there is
    // no item to give: nothing is picked up then.
    bool PickUp(ItemHolder& inventory);
    void SetActiveOutline(bool activate);
    // The item's display name, for the pick-up notification.
    std::string ToString() const;

private:
    void Awake() override;
    void Start() override;
};
