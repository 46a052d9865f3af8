#pragma once

#include <string>

#include "game/items/ItemType.h"

// A carried item as the save file keeps it: a plain copy of its name and kind. The icon is not
// stored; it follows from the kind when the item is rebuilt.
struct InventoryItemObject {
    std::string Name;
    ::ItemType ItemType{};

    bool operator==(const InventoryItemObject&) const = default;
};
