#pragma once

#include "game/persistence/SaveLevel.h"

// The running game's level as the save controller sees it: the inventory and its quest items,
// the generator and its slots, the checklist, and the player of the mobile controls. Its library's
// registration function installs it.
class GameSaveLevel : public SaveLevel {
public:
    std::optional<std::vector<InventoryItemObject>> GetConvertedItemsList() const override;
    std::vector<engine::GameObject*> ActiveQuestItems() const override;
    std::vector<engine::GameObject*> GeneratorSlots() const override;
    engine::GameObject* InventoryOwner() const override;
    engine::GameObject* Player() const override;

    // Below the player's kill height, or over no floor above it, the player would die at once,
    // and again after every reload.
    std::string CannotStandAt(const glm::vec3& position) const override;
    // A scene without the inventory or without the generator is no level to save.
    std::string CannotSave() const override;
    // Refuses a record holding an item of a kind the inventory has no icon for (it could not
    // be rebuilt, and the restore would stop half-way).
    std::string CannotLoad(const SaveData& record) const override;
    // The record's items added to the inventory in order, quest items not in the record
    // hidden, filled generator slots restored; the checklist is recalculated by the
    // generator, or here when the level has none.
    void LoadInventory(const SaveData& record) override;
    void RecalculatingCheckList() override;
    // As a notification of the scene's notification list, in the player's language.
    void Tell(const std::string& key) override;
};
