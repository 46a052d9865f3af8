/*
 * Registers a marker component that has no reflected fields or methods.
 */
#include "game/enemy_ai/WaypointIdentifier.h"

#include "engine/Register.h"

void WaypointIdentifier::Reflect(engine::Reflector<WaypointIdentifier>&) {}

FACILITY_REGISTER(WaypointIdentifier)
