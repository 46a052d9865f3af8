/*
 * Converts between the game's SaveData, which holds no nulls, and SaveRecord, whose lists, items
 * and names may each be null, and decides which loaded records a level accepts. From fills each
 * collection, while ToSaveData flattens nulls to empty values or drops them. WhyLevelRefuses then
 * works on the flattened form.
 */
#include "game/persistence/SaveRecord.h"

#include <utility>

SaveRecord SaveRecord::From(const SaveData& data) {
    SaveRecord record;
    record.positions = data.positions;
    record.isMessageAudio = data.isMessageAudio;
    record.isFirstStart = data.isFirstStart;
    record.IsNeedMessageGenerator = data.IsNeedMessageGenerator;
    record.IsNeedMessageDoor = data.IsNeedMessageDoor;
    // Dereferencing the optional is valid because a default SaveRecord starts with empty
    // collections, not null ones.
    record.InventoryItems->reserve(data.InventoryItems.size());
    for (const InventoryItemObject& item : data.InventoryItems)
        record.InventoryItems->push_back(StoredItem{item.Name, item.ItemType});
    record.QuestItems = data.QuestItems;
    record.GeneratorItems = data.GeneratorItems;
    return record;
}

// Consumes the record: names and maps are moved out, so it can be called on an rvalue only.
SaveData SaveRecord::ToSaveData() && {
    SaveData data;
    data.positions = positions;
    data.isMessageAudio = isMessageAudio;
    data.isFirstStart = isFirstStart;
    data.IsNeedMessageGenerator = IsNeedMessageGenerator;
    data.IsNeedMessageDoor = IsNeedMessageDoor;
    if (InventoryItems) {
        data.InventoryItems.reserve(InventoryItems->size());
        for (std::optional<StoredItem>& item : *InventoryItems) {
            // Null items leave no gap: [A, null, B] becomes [A, B], so B's index falls from 2 to
            // 1. A null name on a present item becomes an empty string instead.
            if (!item) continue;
            data.InventoryItems.emplace_back(std::move(item->Name).value_or(""), item->ItemType);
        }
    }
    if (QuestItems) data.QuestItems = std::move(*QuestItems);
    if (GeneratorItems) data.GeneratorItems = std::move(*GeneratorItems);
    return data;
}

bool SaveAcceptance::IsCarriedKind(ItemType type) {
    return CanBeCarried(type);
}

// Stops at the first item that cannot be carried and reports its zero-based index; an empty
// inventory is accepted.
std::string SaveAcceptance::WhyLevelRefuses(const SaveData& record) {
    for (size_t i = 0; i < record.InventoryItems.size(); ++i) {
        const InventoryItemObject& item = record.InventoryItems[i];
        if (!IsCarriedKind(item.ItemType))
            return "inventory item " + std::to_string(i) + " (\"" + item.Name + "\") is of kind " +
                   std::to_string(static_cast<int32_t>(item.ItemType)) +
                   ", which cannot be carried";
    }
    return "";
}
