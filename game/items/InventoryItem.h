#pragma once

#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/Reflection.h"
#include "game/items/InventoryItemObject.h"
#include "game/items/ItemType.h"

// A collectable's definition: shared, read-only content (content/items/*.json) that quest
// items refer to and the inventory holds. Held items are compared by identity, so two
// definitions with equal fields are still two items.
struct InventoryItem {
    std::string Name;                      // shown as it is; not a language key
    std::shared_ptr<engine::Sprite> Icon;  // the picture in the inventory window
    ::ItemType ItemType{};

    InventoryItem() = default;
    // Rebuilds a saved item: its name and kind, and `icon`, the one the inventory gives that
    // kind (Inventory::GetSpriteByType), not the definition's own.
    InventoryItem(const InventoryItemObject& saved, std::shared_ptr<engine::Sprite> icon);

    static void Reflect(engine::Reflector<InventoryItem>& reflector);
};
