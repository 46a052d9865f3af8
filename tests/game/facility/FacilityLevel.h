#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "game/items/InventoryItem.h"

// A small level holding everything the generator, the checklist, the doors, the crane and the
// final scene talk to: save controller, language table, sound registry, message canvas,
// notifications, the player's inventory and the end cut-scene's objects. The player stands
// apart, looking at the level-2 door 2 units ahead. Built as "Game" in
// a content folder whose build list is ["Menu", "Game"].
class FacilityLevel {
public:
    struct Slot {
        std::string name;
        const char* kind;
    };
    struct Options {
        // Each slot starts empty (its object inactive).
        std::vector<Slot> slots = {{"EnergySlot", "Energy"},
                                   {"GearSlotA", "SmallGear"},
                                   {"GearSlotB", "SmallGear"},
                                   {"BeltSlot", "Belt"}};
        // The cues the cut-scene's clip calls, one every 0.1 s from 0.1 s on.
        std::vector<std::string> cues;
    };

    FacilityLevel() : FacilityLevel(Options{}) {}
    explicit FacilityLevel(const Options& options);

    engine::testing::World& world() { return *worldPtr; }

    // Loads the level and runs one frame, so every Start has run. `newGame` then starts a game
    // through the save controller (no file yet: every first-time flag set).
    void Load(bool newGame = true);

    std::shared_ptr<InventoryItem> Give(const std::string& name, ItemType type);
    std::vector<std::string> HeldNames() const;

    engine::GameObject& Object(const std::string& path);
    bool SlotFilled(const std::string& name);
    std::vector<std::string> FilledSlots();
    // The message canvas's text while it is shown, else "".
    std::string ShownMessage();
    // Every notification text shown so far, oldest first.
    std::vector<std::string> Notifications();
    bool Playing(const std::string& sound) const;
    void StopSound(const std::string& sound) const;
    int LogCount(const std::string& line);
    // Index of the first log line equal to `line`, -1 when none.
    int LogIndex(const std::string& line);
    std::string SavePath() const;

private:
    engine::testing::ContentFolder content;
    std::unique_ptr<engine::testing::World> worldPtr;
};

// A 0.1 s tone as WAV bytes: a looping source that plays it stays playing until stopped.
std::string ToneWav();

// Animator parameters of the object at `path`.
bool AnimatorBool(FacilityLevel& level, const std::string& path, const char* parameter);
