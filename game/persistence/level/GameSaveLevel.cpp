/*
 * Answers the save controller's questions about the running scene by looking up the scene's
 * singletons and components on each call; it keeps no state of its own. For saving, CannotSave is
 * asked first, and then the getters collect items, quest objects, slots and the owner's position.
 * For loading, CannotLoad must pass before LoadInventory changes anything, and CannotStandAt
 * judges the stored position afterwards. A missing singleton gives an empty result, a reason text
 * or a skipped step, so callers can ask in any scene.
 */
#include "game/persistence/level/GameSaveLevel.h"

#include <cstdio>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "game/controls/PlayerJoystickController.h"
#include "game/facility/CheckListController.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/facility/InteractiveGeneratorItem.h"
#include "game/items/Inventory.h"
#include "game/items/InventoryItem.h"
#include "game/items/QuestItem.h"
#include "game/localization/LocalizationManager.h"
#include "game/persistence/SaveRecord.h"
#include "kit/NotificationHUDManager.h"
#include "kit/PlayerCharacterController.h"

std::optional<std::vector<InventoryItemObject>> GameSaveLevel::GetConvertedItemsList() const {
    if (!Inventory::Instance) return std::nullopt;
    return Inventory::Instance->GetConvertedItemsList();
}

std::vector<engine::GameObject*> GameSaveLevel::ActiveQuestItems() const {
    std::vector<engine::GameObject*> objects;
    for (QuestItem* item : engine::FindObjectsOfType<QuestItem>()) {
        // Comparing with the last entry catches repeats only when components of one object come
        // one after another in the search result. An inactive object is never pushed, so its
        // repeats are turned away by the activity test instead.
        engine::GameObject* object = &item->gameObject();
        // Two quest items on one object are still one name in the save.
        if (!objects.empty() && objects.back() == object) continue;
        if (object->activeInHierarchy()) objects.push_back(object);
    }
    return objects;
}

std::vector<engine::GameObject*> GameSaveLevel::GeneratorSlots() const {
    std::vector<engine::GameObject*> slots;
    if (!GeneratorInteraction::Instance) return slots;
    // Null entries are left out, so an index in the result may differ from the index in
    // InteractiveItems. The save is not affected, as it identifies slots by object name.
    for (const auto& slot : GeneratorInteraction::Instance->InteractiveItems)
        if (slot) slots.push_back(&slot->gameObject());
    return slots;
}

engine::GameObject* GameSaveLevel::InventoryOwner() const {
    return Inventory::Instance ? &Inventory::Instance->gameObject() : nullptr;
}

engine::GameObject* GameSaveLevel::Player() const {
    return PlayerJoystickController::instance ? &PlayerJoystickController::instance->gameObject()
                                              : nullptr;
}

std::string GameSaveLevel::CannotStandAt(const glm::vec3& position) const {
    const engine::GameObject* player = Player();
    const auto* controller = player ? player->GetComponent<PlayerCharacterController>() : nullptr;
    // Without a player or its character controller there is no kill height to measure against, so
    // the position is accepted.
    if (!controller) return "";
    char text[128];
    // With a kill height of -50, a stored height of -80 is refused here, while exactly -50 goes on
    // to the floor test.
    if (position.y < controller->KillHeight) {
        std::snprintf(text, sizeof text, "its height %g is below the kill height %g", position.y,
                      controller->KillHeight);
        return text;
    }
    // With nothing to stand on above the kill height the player falls to his death, and again
    // after every reload. The ray starts a little up, so feet on the floor find it; the player's
    // own body and trigger volumes are no floor.
    constexpr float kLift = 0.5f;
    const glm::vec3 from = position + glm::vec3(0, kLift, 0);
    // Layers are bits in the mask: a player on layer 8 clears bit 8 (value 256). This leaves out
    // whatever else shares the player's layer too, so a floor placed on that layer would not be
    // found.
    const uint32_t others = engine::Physics::DefaultRaycastLayers & ~(1u << player->layer);
    // The length makes the ray end exactly at the kill height. For a position at height 2 and a
    // kill height of -50 it starts at 2.5 and runs 52.5 down; a floor lower than that would not
    // save the player.
    if (engine::Physics::Raycast(from, {0, -1, 0}, from.y - controller->KillHeight, others,
                                 engine::QueryTriggerInteraction::Ignore))
        return "";
    std::snprintf(text, sizeof text, "there is no floor under it above the kill height %g",
                  controller->KillHeight);
    return text;
}

std::string GameSaveLevel::CannotSave() const {
    // Both are needed because the getters cannot signal the loss themselves: without a generator,
    // for example, GeneratorSlots returns an empty list, and Save would store that as a generator
    // with no slots.
    if (!Inventory::Instance) return "no Inventory in the scene";
    if (!GeneratorInteraction::Instance) return "no GeneratorInteraction in the scene";
    return "";
}

std::string GameSaveLevel::CannotLoad(const SaveData& record) const {
    return SaveAcceptance::WhyLevelRefuses(record);
}

void GameSaveLevel::LoadInventory(const SaveData& record) {
    if (Inventory* inventory = Inventory::Instance.get()) {
        for (const InventoryItemObject& saved : record.InventoryItems) {
            // Caught per item, so one that cannot be rebuilt is logged and skipped while the rest
            // of the inventory, the quest items and the generator are still restored.
            try {
                inventory->AddItem(std::make_shared<InventoryItem>(
                    saved, inventory->GetSpriteByType(saved.ItemType)));
            } catch (const std::exception& e) {
                engine::Log::Error("Saves: item \"" + saved.Name + "\" not restored: " + e.what());
            }
        }
        // Called for an empty map as well: quest items absent from the record are to be hidden, so
        // an empty map means that none are left lying about.
        inventory->InitializeQuestItemsOnLoad(record.QuestItems);
    } else if (!record.InventoryItems.empty() || !record.QuestItems.empty()) {
        engine::Log::Warning("Saves: no Inventory in the scene; the saved items are not restored");
    }
    if (GeneratorInteraction::Instance)
        GeneratorInteraction::Instance->InitializeInteractiveItemsOnLoad(record.GeneratorItems);
    else
        RecalculatingCheckList();
}

void GameSaveLevel::Tell(const std::string& key) {
    auto* notifications = engine::FindObjectOfType<NotificationHUDManager>();
    // With no notification list in the scene the message is dropped. The save controller writes
    // its own log entry before each call, so the event is still recorded.
    if (!notifications) return;
    const LocalizationManager* texts = LocalizationManager::Instance.get();
    // A missing LocalizationManager still produces a notification, with the placeholder text, so
    // the player sees that something happened.
    notifications->CreateNotification(texts ? texts->GetText(key)
                                            : LocalizationManager::kUndefined);
}

void GameSaveLevel::RecalculatingCheckList() {
    if (CheckListController::Instance) CheckListController::Instance->RecalculatingCheckList();
}
