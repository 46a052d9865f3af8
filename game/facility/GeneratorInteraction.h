#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/OrderedMap.h"
#include "engine/render/Outline.h"
#include "game/facility/GeneratorSlots.h"
#include "game/items/ItemType.h"
#include "game/items/UseTargets.h"

class Inventory;
class InteractiveGeneratorItem;

// The generator the player repairs by inserting the parts it needs into its slots. Repairing
// it starts the final cut-scene.
class GeneratorInteraction : public engine::Component,
                             public GeneratorTarget,
                             public GeneratorSlots {
    FACILITY_COMPONENT(GeneratorInteraction, engine::Component)

public:
    // The generator of the running scene: the first one created that is still alive.
    static engine::Ref<GeneratorInteraction> Instance;

    // Every slot below the generator, inactive ones included, in hierarchy order; collected on
    // creation (the scene leaves it empty).
    std::vector<engine::Ref<InteractiveGeneratorItem>> InteractiveItems;
    // Set once, when every slot is filled; keeps the cut-scene from starting twice.
    bool isRepaired = false;
    // Shown in the editor only; the first-use message follows the saved game's flag.
    bool IsNeedMessage = true;

    // Saves, shows the first-use message if still due, then moves every part that fits a free
    // slot out of the player's inventory; the last part starts the final cut-scene. Recalculates
    // the checklist at the end.
    void InputItemToGenerator() override;
    // Fills the slots a save marks as filled (by slot object name); never empties one and never
    // starts the cut-scene. Recalculates the checklist at the end.
    void InitializeInteractiveItemsOnLoad(
        const engine::OrderedMap<std::string, bool>& interactiveItems);
    // Switches the highlight the player sees while looking at the generator.
    void SetActiveOutline(bool activate) override;
    const std::vector<engine::Ref<InteractiveGeneratorItem>>& Slots() const override {
        return InteractiveItems;
    }

private:
    // Becomes Instance (and so the scene's GeneratorSlots) unless a live generator already is,
    // tags its object "generator", switches its outline off and collects its slots.
    void Awake() override;
    // Starts the final cut-scene; called once, by the interaction that fills the last slot.
    void OnGeneratorRepaired();
    // Moves each carried part into the first free slot of its kind, oldest part first.
    void InsertFittingItems(Inventory& inventory);
    InteractiveGeneratorItem* FirstFreeSlot(::ItemType type) const;
    bool AllSlotsFilled() const;
    void NotifyInserted(const Inventory& inventory, const std::string& itemName);

    engine::Ref<Inventory> PlayerInventory;  // set in the scene, never looked up
    engine::Ref<engine::Outline> outline;
    std::string Message;
};
