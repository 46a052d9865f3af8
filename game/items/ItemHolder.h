#pragma once

#include <memory>

struct InventoryItem;

// What a quest item's pick-up needs of the inventory: somewhere to put the item it gives. The
// inventory implements it, so a quest item does not depend on the inventory that selects it.
class ItemHolder {
public:
    // Appends the item (no size check) and tells whoever listens for additions.
    virtual void AddItem(std::shared_ptr<InventoryItem> item) = 0;

protected:
    ~ItemHolder() = default;
};
