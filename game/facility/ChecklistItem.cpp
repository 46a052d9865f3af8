/*
 * Shows a row as done or open through its toggle, opacity and height, skipping whichever of these
 * components is absent. The original height is recorded on waking, so that clearing a collapsed
 * row can restore it.
 */
#include "game/facility/ChecklistItem.h"

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/items/ItemTypeNames.h"

void ChecklistItem::Reflect(engine::Reflector<ChecklistItem>& r) {
    r.Field("ItemType", &ChecklistItem::ItemType)
        .Field("Toggle", &ChecklistItem::Toggle)
        .Field("doneAlpha", &ChecklistItem::doneAlpha)
        .Field("doneHeight", &ChecklistItem::doneHeight);
}

void ChecklistItem::Awake() {
    if (const auto* rect = GetComponent<engine::RectTransform>()) ownHeight = rect->sizeDelta.y;
}

void ChecklistItem::ShowDone(bool done) {
    if (Toggle) Toggle->SetIsOn(done);
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = done ? doneAlpha : 1.0f;
    auto* rect = GetComponent<engine::RectTransform>();
    // With no recorded height a collapse could not be undone, so the height is left alone. A
    // doneHeight of 0 passes this test and collapses the row completely.
    if (!rect || ownHeight < 0 || doneHeight < 0) return;
    rect->sizeDelta.y = done ? doneHeight : ownHeight;
}

FACILITY_REGISTER(ChecklistItem)
