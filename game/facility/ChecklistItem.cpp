#include "game/facility/ChecklistItem.h"

#include "engine/Register.h"
#include "game/items/ItemTypeNames.h"

void ChecklistItem::Reflect(engine::Reflector<ChecklistItem>& r) {
    r.Field("ItemType", &ChecklistItem::ItemType).Field("Toggle", &ChecklistItem::Toggle);
}

FACILITY_REGISTER(ChecklistItem)
