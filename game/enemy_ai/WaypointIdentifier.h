#pragma once

#include "engine/Component.h"

// Marks a direct child of an agent root as one of its patrol points, visited in child order.
class WaypointIdentifier : public engine::Component {
    FACILITY_COMPONENT(WaypointIdentifier, engine::Component)
};
