#pragma once

#include "engine/Component.h"

// A marker the level's monsters carry; it does nothing.
class TakeDamage : public engine::Component {
    FACILITY_COMPONENT(TakeDamage, engine::Component)
};
