#pragma once

#include <string>
#include <utility>

#include "game/items/ItemType.h"

struct InventoryItem;

// A carried item as the save file keeps it: a plain copy of its name and kind. The icon is not
// stored; it follows from the kind when the item is rebuilt.
struct InventoryItemObject {
    std::string Name;
    ::ItemType ItemType{};

    InventoryItemObject() = default;
    InventoryItemObject(std::string name, ::ItemType type)
        : Name(std::move(name)), ItemType(type) {}
    // Copies the name and kind of a held item, for saving.
    explicit InventoryItemObject(const InventoryItem& item);

    bool operator==(const InventoryItemObject&) const = default;
};
