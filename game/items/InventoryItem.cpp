#include "game/items/InventoryItem.h"

#include <stdexcept>

#include "engine/Register.h"
#include "game/items/Inventory.h"
#include "game/items/ItemTypeNames.h"

void InventoryItem::Reflect(engine::Reflector<InventoryItem>& r) {
    r.Field("Name", &InventoryItem::Name)
        .Field("Icon", &InventoryItem::Icon)
        .Field("ItemType", &InventoryItem::ItemType);
}

InventoryItem::InventoryItem(const InventoryItemObject& saved)
    : Name(saved.Name), ItemType(saved.ItemType) {
    Inventory* inventory = Inventory::Instance.get();
    if (!inventory)
        throw std::logic_error("item \"" + Name +
                               "\" cannot be rebuilt: the scene has no Inventory");
    Icon = inventory->GetSpriteByType(ItemType);
}

InventoryItemObject::InventoryItemObject(const InventoryItem& item)
    : Name(item.Name), ItemType(item.ItemType) {}
