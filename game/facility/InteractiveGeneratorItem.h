#pragma once

#include "engine/Component.h"
#include "game/items/ItemType.h"

// One part slot of the generator. The slot is filled while its object is active in the scene;
// the object's name is the slot's key in the save file.
class InteractiveGeneratorItem : public engine::Component {
    FACILITY_COMPONENT(InteractiveGeneratorItem, engine::Component)

public:
    // The kind of part this slot takes.
    ::ItemType ItemType{};

    bool IsFilled() const;
};
