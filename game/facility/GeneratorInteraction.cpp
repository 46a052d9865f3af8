/*
 * Turns carried parts into filled slots and starts the ending once no slot is left empty. Awake
 * collects the slots, and both the player's use and the loading of a save work on that list, so it
 * has to run before either. A part is inserted by activating its slot's object, which is also what
 * the checklist reads as filled. Both paths finish with a checklist recalculation, but only the
 * player's use can start the final scene.
 */
#include "game/facility/GeneratorInteraction.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/physics/BoxCollider.h"
#include "game/facility/CheckListController.h"
#include "game/facility/InteractiveGeneratorItem.h"
#include "game/items/Inventory.h"
#include "game/items/ItemTypeNames.h"
#include "game/localization/LocalizationManager.h"
#include "game/persistence/Saves.h"
#include "game/story/final/FinalScene.h"
#include "kit/InGameMenuManager.h"
#include "kit/NotificationHUDManager.h"

engine::Ref<GeneratorInteraction> GeneratorInteraction::Instance;

namespace {

// Returns nothing, so a void method can log and leave in a single return statement.
void ReportMissing(const GeneratorInteraction& generator, const std::string& what) {
    engine::Log::Error("GeneratorInteraction on \"" + generator.gameObject().Path() +
                       "\": " + what);
}

}  // namespace

// Null while no generator is alive; the checklist then skips its slot rows.
const GeneratorSlots* GeneratorSlots::OfScene() {
    return GeneratorInteraction::Instance.get();
}

void GeneratorInteraction::Awake() {
    if (!Instance) Instance = this;
    gameObject().tag = "generator";
    outline = GetComponent<engine::Outline>();
    if (outline) outline->SetEnabled(false);
    // The argument includes inactive objects, which matters because a slot still waiting for its
    // part is inactive.
    for (InteractiveGeneratorItem* slot :
         gameObject().GetComponentsInChildren<InteractiveGeneratorItem>(true)) {
        // The save keys slots by object name: of two slots with one name only one is restored.
        const std::string& name = slot->gameObject().name;
        // Runs before the slot is added, so a slot is never compared with itself. A slot with a
        // repeated name is still added and can still take a part.
        if (std::any_of(InteractiveItems.begin(), InteractiveItems.end(),
                        [&name](const auto& other) { return other->gameObject().name == name; }))
            engine::Log::Warning("GeneratorInteraction on \"" + gameObject().Path() +
                                 "\": two slots are named \"" + name +
                                 "\"; a saved game restores only the first");
        InteractiveItems.emplace_back(slot);
    }
}

void GeneratorInteraction::InputItemToGenerator() {
    // The save comes first: the file keeps the state from before this use.
    if (!Saves::Instanse) return ReportMissing(*this, "no Saves in the scene; nothing inserted");
    // Must stay ahead of the flag change and the insertion below, or the file would hold their
    // results.
    Saves::Instanse->Save();

    SaveData& saveData = Saves::Instanse->saveData;
    if (saveData.IsNeedMessageGenerator) {
        Message = LocalizationManager::Instance
                      ? LocalizationManager::Instance->GetText("FirstGeneratorInteraction")
                      : LocalizationManager::kUndefined;
        // Has to be cleared before the recalculation at the end: while it is set, the checklist
        // hides every row but the generator's.
        saveData.IsNeedMessageGenerator = false;
        if (InGameMenuManager::Instance)
            InGameMenuManager::Instance->ShowMessageCanvas(Message);
        else
            ReportMissing(*this, "no InGameMenuManager to show the first-use message");
    }

    if (!PlayerInventory)
        ReportMissing(*this, "PlayerInventory is not set; nothing inserted");
    else
        InsertFittingItems(*PlayerInventory);

    // Comes last so that the ticks reflect the slots just filled; it runs even when nothing could
    // be inserted.
    if (CheckListController::Instance)
        CheckListController::Instance->RecalculatingCheckList();
    else
        ReportMissing(*this, "no CheckListController to recalculate");
}

void GeneratorInteraction::InsertFittingItems(Inventory& inventory) {
    // Walk a copy: fitted items leave the live list during the walk.
    const auto snapshot = inventory.InventoryItems;
    for (const auto& item : snapshot) {
        if (!item) continue;
        // Once a slot is activated it is no longer free, so the next part of the kind goes to the
        // next slot. With two parts of a kind and one free slot, the first is fitted and the
        // second stays in the inventory.
        if (InteractiveGeneratorItem* slot = FirstFreeSlot(item->ItemType)) {
            slot->gameObject().SetActive(true);
            NotifyInserted(inventory, item->Name);
            auto& live = inventory.InventoryItems;
            live.erase(std::find(live.begin(), live.end(), item));
        }
        // Tested after each carried item, fitted or not, so slots filled earlier by a load count
        // too. isRepaired stops the remaining items of the same walk from starting the ending
        // again.
        if (AllSlotsFilled() && !isRepaired) OnGeneratorRepaired();
    }
}

InteractiveGeneratorItem* GeneratorInteraction::FirstFreeSlot(::ItemType type) const {
    for (const auto& slot : InteractiveItems)
        if (slot && slot->ItemType == type && !slot->IsFilled()) return slot.get();
    return nullptr;
}

// A slot whose object is gone counts as filled, so it cannot hold up the ending. An empty list
// also gives true.
bool GeneratorInteraction::AllSlotsFilled() const {
    return std::all_of(InteractiveItems.begin(), InteractiveItems.end(),
                       [](const auto& slot) { return !slot || slot->IsFilled(); });
}

void GeneratorInteraction::NotifyInserted(const Inventory& inventory, const std::string& itemName) {
    // Only the notice is dropped; the caller still removes the part from the inventory.
    if (!inventory.NotificationHUDManager) {
        ReportMissing(*this, "the inventory found no NotificationHUDManager");
        return;
    }
    const std::string added = LocalizationManager::Instance
                                  ? LocalizationManager::Instance->GetText("AddGen")
                                  : LocalizationManager::kUndefined;
    inventory.NotificationHUDManager->CreateNotification(itemName + " " + added);
}

void GeneratorInteraction::OnGeneratorRepaired() {
    // Set before the scene is looked up, so a missing FinalScene is reported once and later uses
    // do not try again.
    isRepaired = true;
    FinalScene* finalScene = FinalScene::Instance.get();
    if (!finalScene) return ReportMissing(*this, "no FinalScene to start the ending");
    finalScene->Begin();
    engine::Log::Info("Get final scene animate");
}

// Names that match no slot are ignored, and of two slots sharing a name the first is activated.
// isRepaired is left untouched. The recalculation reads the first-visit flag, so the loaded save
// data should be in place before this call.
void GeneratorInteraction::InitializeInteractiveItemsOnLoad(
    const engine::OrderedMap<std::string, bool>& interactiveItems) {
    for (const auto& [slotName, filled] : interactiveItems) {
        if (!filled) continue;
        const std::string& name = slotName;  // clang 14 cannot capture a structured binding
        const auto slot = std::find_if(
            InteractiveItems.begin(), InteractiveItems.end(),
            [&name](const auto& each) { return each && each->gameObject().name == name; });
        if (slot != InteractiveItems.end()) (*slot)->gameObject().SetActive(true);
    }
    if (CheckListController::Instance)
        CheckListController::Instance->RecalculatingCheckList();
    else
        ReportMissing(*this, "no CheckListController to recalculate");
}

void GeneratorInteraction::SetActiveOutline(bool activate) {
    if (outline) outline->SetEnabled(activate);
}

// InteractiveItems is left out because Awake fills it from the hierarchy; PlayerInventory is
// listed because the scene is what sets it.
void GeneratorInteraction::Reflect(engine::Reflector<GeneratorInteraction>& r) {
    r.Field("isRepaired", &GeneratorInteraction::isRepaired)
        .Field("IsNeedMessage", &GeneratorInteraction::IsNeedMessage)
        .Field("PlayerInventory", &GeneratorInteraction::PlayerInventory)
        .Method("InputItemToGenerator", &GeneratorInteraction::InputItemToGenerator)
        .Method("SetActiveOutline", &GeneratorInteraction::SetActiveOutline)
        .Requires<engine::BoxCollider>()
        .Requires<engine::Outline>();
}

FACILITY_REGISTER(GeneratorInteraction)
