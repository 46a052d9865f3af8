/*
 * Registers a marker component that has no reflected fields or methods.
 */
#include "game/enemy_ai/KestraIdentifier.h"

#include "engine/Register.h"

void Tarvel::Kestra::Enemy::KestraIdentifier::Reflect(engine::Reflector<KestraIdentifier>&) {}

FACILITY_REGISTER(Tarvel::Kestra::Enemy::KestraIdentifier)
