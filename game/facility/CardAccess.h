#pragma once

#include <algorithm>

#include "game/items/Inventory.h"
#include "game/items/ItemType.h"

// Whether the inventory lets the player through a lock requiring `card`: a free lock always
// does; cards are never consumed, so holding one is enough every time.
inline bool HoldsCard(const Inventory& inventory, ItemType card) {
    if (card == ItemType::FreeDoorAccess) return true;
    return std::any_of(inventory.InventoryItems.begin(), inventory.InventoryItems.end(),
                       [card](const auto& item) { return item && item->ItemType == card; });
}
