#pragma once

#include "engine/Component.h"
#include "engine/ui/Toggle.h"
#include "game/items/ItemType.h"

// One row of the checklist: what it stands for and its tick box.
class ChecklistItem : public engine::Component {
    FACILITY_COMPONENT(ChecklistItem, engine::Component)

public:
    // Generator marks the "find the generator" row; a part kind one part to install; a card
    // kind one card to find.
    ::ItemType ItemType{};
    engine::Ref<engine::Toggle> Toggle;
    // The opacity of a done row (through a canvas group on the row), so the list stays light
    // over the view; 1 leaves it as it is.
    float doneAlpha = 1.0f;
    // The height a done row takes in the list, so the list stays short (0: none at all); below
    // 0 a done row keeps its own height.
    float doneHeight = -1.0f;

    // Ticks or clears the row, and fades and collapses it accordingly.
    void ShowDone(bool done);

private:
    void Awake() override;

    float ownHeight = -1.0f;  // the row's height as the scene has it
};
