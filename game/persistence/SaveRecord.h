#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/OrderedMap.h"
#include "game/persistence/SaveData.h"

// An inventory item as a save file may hold it: the name may be null.
struct StoredItem {
    std::optional<std::string> Name;
    ::ItemType ItemType{};

    bool operator==(const StoredItem&) const = default;
};

// The record exactly as the .NET serializer reads it from a save file, including what the game
// never writes and cannot load: a null list or map, null items, null names. The defaults are
// those of a freshly constructed record (empty collections, not null ones).
struct SaveRecord {
    using Map = engine::OrderedMap<std::string, bool>;

    SavePosition positions;
    bool isMessageAudio = false;
    bool isFirstStart = false;
    bool IsNeedMessageGenerator = false;
    bool IsNeedMessageDoor = false;
    std::optional<std::vector<std::optional<StoredItem>>> InventoryItems{std::in_place};
    std::optional<Map> QuestItems{std::in_place};
    std::optional<Map> GeneratorItems{std::in_place};

    bool operator==(const SaveRecord&) const = default;

    static SaveRecord From(const SaveData& data);
    // The game's record, each null read as empty; meant for a record without nulls (the reader
    // says when a file holds one).
    SaveData ToSaveData() &&;
};

// What the game refuses in a record it could hold, beyond what reading refuses: one rule for
// loading a level and for the save tool's check.
class SaveAcceptance {
public:
    // Why the level cannot take the record (an item of a kind nobody carries), or empty.
    static std::string WhyLevelRefuses(const SaveData& record);
    // Kinds 1 to 9, the ones with an icon in the inventory: parts and cards, not the generator
    // or the free door.
    static bool IsCarriedKind(ItemType type);
};
