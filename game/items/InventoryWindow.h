#pragma once

#include <memory>

#include "engine/Component.h"

namespace engine {
class RectTransform;
}

class Inventory;
struct InventoryItem;

// The inventory window's panel: its direct children are the icon slots, in display order, and
// the i-th slot shows the i-th carried item. Redrawn every time it is shown, so it never shows
// parts the generator took while it was hidden.
class InventoryWindow : public engine::Component {
    FACILITY_COMPONENT(InventoryWindow, engine::Component)

public:
    engine::Ref<Inventory> targetInventory;         // whose items are shown
    engine::Ref<engine::RectTransform> itemsPanel;  // this object's rectangle; found at start

    void OnItemAdded(std::shared_ptr<InventoryItem> item);
    // Clears every visible slot image, then draws the carried items' icons packed from the
    // first slot, in pick-up order.
    void Redraw();

private:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    int addedListener = 0;
    int removedListener = 0;
};
