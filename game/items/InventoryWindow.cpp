/*
 * Draws the carried items' icons into the panel's child slots and stays current by redrawing
 * everything on each change. Start subscribes to the inventory's add and remove events; both lead
 * to Redraw, as does enabling the window. OnDestroy unsubscribes with the ids Start stored. Redraw
 * reads the inventory's list afresh, so the window keeps no copy of it.
 */
#include "game/items/InventoryWindow.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/items/Inventory.h"

void InventoryWindow::Reflect(engine::Reflector<InventoryWindow>& r) {
    r.Field("targetInventory", &InventoryWindow::targetInventory)
        .Method("Redraw", &InventoryWindow::Redraw);
}

void InventoryWindow::OnEnable() {
    // A hidden window clears nothing when it redraws (its images are inactive).
    Redraw();
}

void InventoryWindow::Start() {
    itemsPanel = GetComponent<engine::RectTransform>();
    if (targetInventory) {
        // The listeners capture a Ref instead of a bare pointer, so each call can test that the
        // window still exists.
        const engine::Ref<InventoryWindow> self(this);
        addedListener =
            targetInventory->onItemAdded.AddListener([self](std::shared_ptr<InventoryItem> item) {
                if (self) self->OnItemAdded(std::move(item));
            });
        removedListener = targetInventory->onItemRemoved.AddListener([self] {
            if (self) self->Redraw();
        });
    }
    Redraw();
}

void InventoryWindow::OnDestroy() {
    if (!targetInventory) return;
    targetInventory->onItemAdded.RemoveListener(addedListener);
    targetInventory->onItemRemoved.RemoveListener(removedListener);
}

// The item is ignored because Redraw rereads the whole list; it shows only if the list already
// holds it when the event fires.
void InventoryWindow::OnItemAdded(std::shared_ptr<InventoryItem> /*item*/) {
    Redraw();
}

void InventoryWindow::Redraw() {
    // Only images of active objects are cleared: a hidden window keeps its old slot pictures
    // until it is shown and redrawn.
    for (engine::Image* image : gameObject().GetComponentsInChildren<engine::Image>()) {
        image->color = glm::vec4(0.0f);
        image->sprite = nullptr;
    }
    if (!targetInventory) return;
    const auto& slots = transform().Children();
    const auto& items = targetInventory->InventoryItems;
    for (size_t i = 0; i < items.size(); ++i) {
        // With 6 slots and 8 items, slots 0 to 5 are filled, then i = 6 logs a single error and
        // ends the drawing.
        if (i >= slots.size()) {
            engine::Log::Error("InventoryWindow on \"" + gameObject().Path() + "\" has " +
                               std::to_string(slots.size()) + " slots for " +
                               std::to_string(items.size()) + " items");
            return;
        }
        auto* image = slots[i]->gameObject().GetComponent<engine::Image>();
        if (!image) {
            engine::Log::Error("InventoryWindow slot \"" + slots[i]->gameObject().Path() +
                               "\" has no Image");
            return;
        }
        // A null entry still takes up its slot, so later items keep matching their index.
        image->sprite = items[i] ? items[i]->Icon : nullptr;
        image->color = glm::vec4(1.0f);
    }
}

FACILITY_REGISTER(InventoryWindow)
