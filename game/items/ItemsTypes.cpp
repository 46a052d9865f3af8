/*
 * Calls StaticType on each of the three item components, the inventory first.
 */
#include "game/items/ItemsTypes.h"

#include "game/items/Inventory.h"
#include "game/items/InventoryWindow.h"
#include "game/items/QuestItem.h"

void RegisterItemsTypes() {
    Inventory::StaticType();
    InventoryWindow::StaticType();
    QuestItem::StaticType();
}
