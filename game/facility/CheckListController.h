#pragma once

#include <vector>

#include "engine/Component.h"
#include "game/items/ItemType.h"

class ChecklistItem;

// The on-screen list of what is still to do: find the generator, install each part, find each
// card. It keeps no progress of its own; every recalculation rebuilds all ticks from the game.
class CheckListController : public engine::Component {
    FACILITY_COMPONENT(CheckListController, engine::Component)

public:
    // The last controller created.
    static engine::Ref<CheckListController> Instance;

    // The rows, in the scene's order.
    std::vector<engine::Ref<ChecklistItem>> ChecklistItems;

    // Before the first generator visit shows only the generator row; afterwards shows every
    // row, ticks the generator row (moved to the bottom), one row per filled slot and the
    // rows of the cards held.
    void RecalculatingCheckList();

private:
    void Awake() override;
    // The first row of the kind (the first still unticked one when asked).
    ChecklistItem* FirstRow(::ItemType type, bool unticked) const;
    void SetTick(ChecklistItem& row, bool on) const;
};
