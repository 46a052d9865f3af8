#pragma once

#include <string>
#include <vector>

#include "engine/OrderedMap.h"
#include "game/items/InventoryItemObject.h"

// A world position as the save file keeps it.
struct SavePosition {
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const SavePosition&) const = default;
};

// The whole progress of a game: what the save file holds. Fields are in the order the file
// stores them. The defaults are those of a freshly constructed record; a new game sets the four
// flags itself.
struct SaveData {
    SavePosition positions;
    bool isMessageAudio = false;
    bool isFirstStart = false;
    bool IsNeedMessageGenerator = false;
    bool IsNeedMessageDoor = false;
    std::vector<InventoryItemObject> InventoryItems;       // inventory order
    engine::OrderedMap<std::string, bool> QuestItems;      // quest items still in the level
    engine::OrderedMap<std::string, bool> GeneratorItems;  // generator slot -> part inserted

    bool operator==(const SaveData&) const = default;
};
