/*
 * Rebuilds the checklist from the saved first-visit flag, the generator's slots and the inventory.
 * Past the first visit, a recalculation clears the ticks and sets them again: FirstRow picks a row
 * and SetTick changes it. Nothing carries over between calls, so whoever changes a slot or the
 * cards held must ask for a new recalculation.
 */
#include "game/facility/CheckListController.h"

#include "engine/Log.h"
#include "engine/Register.h"
#include "game/facility/ChecklistItem.h"
#include "game/facility/GeneratorSlots.h"
#include "game/facility/InteractiveGeneratorItem.h"
#include "game/items/Inventory.h"
#include "game/items/ItemTypeNames.h"
#include "game/persistence/Saves.h"

engine::Ref<CheckListController> CheckListController::Instance;

void CheckListController::Awake() {
    Instance = this;
}

void CheckListController::RecalculatingCheckList() {
    if (!Saves::Instanse) {
        engine::Log::Error("CheckListController on \"" + gameObject().Path() +
                           "\": no Saves in the scene");
        return;
    }
    // Before the first generator visit the list shows only the generator row.
    if (Saves::Instanse->saveData.IsNeedMessageGenerator) {
        // Only hides rows; ticks and the generator row's own visibility stay as they were.
        for (const auto& row : ChecklistItems)
            if (row && row->ItemType != ::ItemType::Generator) row->gameObject().SetActive(false);
        return;
    }

    for (const auto& row : ChecklistItems) {
        if (!row) continue;
        if (!row->gameObject().activeSelf()) row->gameObject().SetActive(true);
        // The ticks must be gone before slots are matched, since that search skips ticked rows.
        SetTick(*row, false);
    }

    // The finished task drops to the bottom of the list.
    if (ChecklistItem* generatorRow = FirstRow(::ItemType::Generator, false)) {
        SetTick(*generatorRow, true);
        // Changes the order on screen only; ChecklistItems keeps its own, so FirstRow's choices
        // are unaffected.
        generatorRow->transform().SetAsLastSibling();
    }

    if (const GeneratorSlots* generator = GeneratorSlots::OfScene()) {
        for (const auto& slot : generator->Slots()) {
            if (!slot || !slot->gameObject().activeSelf()) continue;
            // Asking for an unticked row gives each filled slot its own: of two filled slots of
            // one kind, the first ticks the first row and the second the next. A slot with no row
            // left ticks nothing.
            if (ChecklistItem* row = FirstRow(slot->ItemType, true)) SetTick(*row, true);
        }
    }

    // Cards are never consumed: a held card keeps its row ticked.
    if (Inventory::Instance) {
        for (const auto& item : Inventory::Instance->InventoryItems) {
            const ::ItemType type = item->ItemType;
            if (!IsAccessCard(type)) continue;
            // Ticked rows are accepted here, so two cards of one kind share a row.
            if (ChecklistItem* row = FirstRow(type, false)) SetTick(*row, true);
        }
    }
}

ChecklistItem* CheckListController::FirstRow(::ItemType type, bool unticked) const {
    for (const auto& row : ChecklistItems) {
        if (!row || row->ItemType != type) continue;
        // A row without a Toggle counts as unticked and can be returned; SetTick then logs it.
        if (unticked && row->Toggle && row->Toggle->isOn()) continue;
        return row.get();
    }
    return nullptr;
}

void CheckListController::SetTick(ChecklistItem& row, bool on) const {
    if (!row.Toggle) {
        engine::Log::Error("ChecklistItem on \"" + row.gameObject().Path() +
                           "\": Toggle is not set");
        return;
    }
    row.ShowDone(on);
}

void CheckListController::Reflect(engine::Reflector<CheckListController>& r) {
    r.Field("ChecklistItems", &CheckListController::ChecklistItems)
        .Method("RecalculatingCheckList", &CheckListController::RecalculatingCheckList);
}

FACILITY_REGISTER(CheckListController)
