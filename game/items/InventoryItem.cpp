/*
 * Exposes an item definition's three fields to content and converts between a held item and its
 * saved form; saving drops the icon, so rebuilding has to be given one.
 */
#include "game/items/InventoryItem.h"

#include <utility>

#include "engine/Register.h"
#include "game/items/ItemTypeNames.h"

void InventoryItem::Reflect(engine::Reflector<InventoryItem>& r) {
    r.Field("Name", &InventoryItem::Name)
        .Field("Icon", &InventoryItem::Icon)
        .Field("ItemType", &InventoryItem::ItemType);
}

InventoryItem::InventoryItem(const InventoryItemObject& saved, std::shared_ptr<engine::Sprite> icon)
    : Name(saved.Name), Icon(std::move(icon)), ItemType(saved.ItemType) {}

InventoryItemObject::InventoryItemObject(const InventoryItem& item)
    : Name(item.Name), ItemType(item.ItemType) {}
