#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/OrderedMap.h"
#include "game/items/InventoryItem.h"
#include "game/items/InventoryItemObject.h"
#include "game/items/ItemHolder.h"
#include "game/items/ItemType.h"
#include "game/items/UseTargets.h"

namespace engine {
class Camera;
class GameObject;
class Image;
}  // namespace engine

class NotificationHUDManager;
class QuestItem;

// The player's inventory and the router of the player's one use action. Each frame it looks
// 3 units ahead from the player's camera and selects the quest item, generator, door lock or
// crane console there; the use action (the pick-up button, or E while not paused) then picks up,
// feeds the generator or tries the lock, and reports the outcome as a localized notification.
class Inventory : public engine::Component, public ItemHolder {
    FACILITY_COMPONENT(Inventory, engine::Component)

public:
    // The inventory of the running scene, set when it is created.
    static engine::Ref<Inventory> Instance;

    // Carried items, oldest first; the same definition may appear more than once. The
    // generator removes the parts it takes directly from here.
    std::vector<std::shared_ptr<InventoryItem>> InventoryItems;
    // Where every notification goes; found at start.
    engine::Ref<::NotificationHUDManager> NotificationHUDManager;
    // Called after every addition, with the item added.
    engine::Event<std::shared_ptr<InventoryItem>> onItemAdded;
    // Called after every use of the generator, whether or not it took anything.
    engine::Event<> onItemRemoved;
    engine::Ref<engine::GameObject> PickupButton;     // shown while a target is selected
    engine::Ref<engine::GameObject> InventoryWindow;  // toggled by I
    engine::Ref<engine::Camera> PlayerCamera;         // origin and direction of the look ray
    // A small dot at the screen's centre, larger and brighter while the look ray is on
    // something usable; optional.
    engine::Ref<engine::Image> FocusDot;
    // True while a target is selected; drives the pick-up button.
    bool IsItemInteraction = false;
    // The four selections, each empty or one target.
    engine::Ref<QuestItem> questItem;
    SelectedTarget<GeneratorTarget> generator;
    SelectedTarget<DoorLockTarget> doorLock;
    SelectedTarget<CraneConsoleTarget> computerForCrane;
    // The use action picks up only below this count.
    int32_t inventioryMaxSize = 6;
    // Icons by kind, handed to items rebuilt from a save.
    std::shared_ptr<engine::Sprite> Energy;
    std::shared_ptr<engine::Sprite> SmallGear;
    std::shared_ptr<engine::Sprite> BigGear;
    std::shared_ptr<engine::Sprite> Belt;
    std::shared_ptr<engine::Sprite> Motherboard;
    std::shared_ptr<engine::Sprite> BranchPipe;
    std::shared_ptr<engine::Sprite> AccessCardLevel1;
    std::shared_ptr<engine::Sprite> AccessCardLevel2;
    std::shared_ptr<engine::Sprite> AccessCardLevel3;

    static constexpr float kLookDistance = 3.0f;

    // Appends the item (no size check) and tells the onItemAdded listeners.
    void AddItem(std::shared_ptr<InventoryItem> item) override;
    // Shows the inventory window if it is not visible in the scene, hides it otherwise.
    void SetActiveInventoryWindow();
    // The use action: picks up the selected quest item (or reports a full inventory), then
    // feeds the selected generator, then tries the selected door lock and crane console.
    void Interaction();
    // The look-ray selection of this frame.
    void CheckIfCanTakeQuestItem();
    // Clears all four selections, switching highlights off.
    void DeactivateQuestItemsPick();
    // After a restore: hides every active quest item whose object name is not in the map.
    void InitializeQuestItemsOnLoad(const engine::OrderedMap<std::string, bool>& questItems);

    // The icon of a kind that can be held; throws NotImplementedException for any other.
    std::shared_ptr<engine::Sprite> GetSpriteByType(ItemType type) const;
    // A save copy of every held item, in inventory order.
    std::vector<InventoryItemObject> GetConvertedItemsList() const;

private:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Notify(const std::string& text) const;
    void ShowFocus() const;
    // The refusal text of a lock that requires `card`; empty for a kind that is not a card.
    static std::string AccessRefusalKey(ItemType card);

    int pickupListener = 0;
};
