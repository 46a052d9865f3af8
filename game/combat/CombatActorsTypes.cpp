/*
 * Calls StaticType on five combat components; the two that live in Tarvel::Kestra::HealthAndDamage
 * are named in full because this function is global.
 */
#include "game/combat/CombatActorsTypes.h"

#include "game/combat/EnemyAI.h"
#include "game/combat/FakeTarget.h"
#include "game/combat/PlayerAttack.h"
#include "game/combat/PlayerBullet.h"
#include "game/combat/TakeDamage.h"

void RegisterCombatActorsTypes() {
    EnemyAI::StaticType();
    FakeTarget::StaticType();
    TakeDamage::StaticType();
    Tarvel::Kestra::HealthAndDamage::PlayerAttack::StaticType();
    Tarvel::Kestra::HealthAndDamage::PlayerBullet::StaticType();
}
