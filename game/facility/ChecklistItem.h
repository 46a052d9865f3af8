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
};
