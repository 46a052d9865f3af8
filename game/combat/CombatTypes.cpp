/*
 * Calls StaticType on the two health managers, the enemies' first, then the player's.
 */
#include "game/combat/CombatTypes.h"

#include "game/combat/EnemyHealthManager.h"
#include "game/combat/PlayerHealthManager.h"

void RegisterCombatTypes() {
    Tarvel::Kestra::HealthAndDamage::EnemyHealthManager::StaticType();
    Tarvel::Kestra::HealthAndDamage::PlayerHealthManager::StaticType();
}
