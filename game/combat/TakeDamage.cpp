/*
 * Registers a component type with no reflected fields and no behaviour.
 */
#include "game/combat/TakeDamage.h"

#include "engine/Register.h"

void TakeDamage::Reflect(engine::Reflector<TakeDamage>&) {}

FACILITY_REGISTER(TakeDamage)
