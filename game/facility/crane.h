#pragma once

#include "engine/Component.h"

// The crane's machinery sounds; its animation calls these by name where the content sets.
class crane : public engine::Component {
    FACILITY_COMPONENT(crane, engine::Component)

public:
    void Crane1();
    void Crane2();
};
