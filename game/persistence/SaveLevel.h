#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/items/InventoryItemObject.h"
#include "game/persistence/SaveData.h"

namespace engine {
class GameObject;
}

// What the save controller reads from and applies to the running level: the inventory, the
// quest items, the generator's slots, the checklist and the player. The level's code sits
// above the save controller (the generator and the doors save through it), so it installs
// itself here rather than being linked from below; see game/persistence/level.
class SaveLevel {
public:
    virtual ~SaveLevel() = default;

    // The installed level, or nullptr (the save controller then loads the record alone and
    // refuses to save).
    static SaveLevel* Current();
    // Installs `level`, or removes it with nullptr; returns the one it replaces. The caller
    // keeps it alive while it is installed.
    static SaveLevel* Install(SaveLevel* level);

    // The carried items as the save keeps them, in inventory order; nullopt without an
    // inventory in the scene.
    virtual std::optional<std::vector<InventoryItemObject>> GetConvertedItemsList() const = 0;
    // Every active scene object that carries a quest item, in scene order.
    virtual std::vector<engine::GameObject*> ActiveQuestItems() const = 0;
    // The generator's slot objects in its order, inactive ones included; none without a
    // generator.
    virtual std::vector<engine::GameObject*> GeneratorSlots() const = 0;
    // The object that carries the inventory, or nullptr.
    virtual engine::GameObject* InventoryOwner() const = 0;
    // The player moved by loading and by the R key: the joystick controller's object, or
    // nullptr.
    virtual engine::GameObject* Player() const = 0;

    // Why the player cannot be put at `position` (below the height at which the level kills,
    // or with nothing to stand on above it), or empty.
    virtual std::string CannotStandAt(const glm::vec3& position) const = 0;
    // Why the running scene holds no level to save (the menu, or after the ending), or empty.
    // A save there would record an empty level over the player's game.
    virtual std::string CannotSave() const = 0;
    // Why this level could not take the record, or empty: checked before anything of it is
    // applied, so a record the level would choke on half-way is refused whole.
    virtual std::string CannotLoad(const SaveData& record) const = 0;
    // Applies a loaded record: the stored items added in order, the quest items already taken
    // hidden, the filled generator slots restored, the checklist recalculated.
    virtual void LoadInventory(const SaveData& record) = 0;
    virtual void RecalculatingCheckList() = 0;
    // Tells the player, on screen, the text of a language key ("SaveFailed", "SaveSetAside"):
    // the log alone is not seen on a phone.
    virtual void Tell(const std::string& key) = 0;
};
