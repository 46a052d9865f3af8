#pragma once

#include "engine/Component.h"

// The crane's machinery sounds; its animation calls these by name where the content sets.
class crane : public engine::Component {
    FACILITY_COMPONENT(crane, engine::Component)

public:
    // Play the named sounds "kran1" and "kran2".
    void Crane1();
    void Crane2();
};
