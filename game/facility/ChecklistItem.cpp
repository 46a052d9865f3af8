#include "game/facility/ChecklistItem.h"

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/CanvasGroup.h"
#include "game/items/ItemTypeNames.h"

void ChecklistItem::Reflect(engine::Reflector<ChecklistItem>& r) {
    r.Field("ItemType", &ChecklistItem::ItemType)
        .Field("Toggle", &ChecklistItem::Toggle)
        .Field("doneAlpha", &ChecklistItem::doneAlpha);
}

void ChecklistItem::ShowDone(bool done) {
    if (Toggle) Toggle->SetIsOn(done);
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = done ? doneAlpha : 1.0f;
}

FACILITY_REGISTER(ChecklistItem)
