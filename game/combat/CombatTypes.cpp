#include "game/combat/CombatTypes.h"

#include "game/combat/PlayerHealthManager.h"

void RegisterCombatTypes() {
    Tarvel::Kestra::HealthAndDamage::PlayerHealthManager::StaticType();
}
