/*
 * Asks each component type of the enemy code for its StaticType in one place and drops the
 * results, so the calls count only for what they set off. A component type added to this group
 * needs its include and its line here too.
 */
#include "game/enemy_ai/EnemyAiTypes.h"

#include "game/enemy_ai/AIData.h"
#include "game/enemy_ai/EnemyAI.h"
#include "game/enemy_ai/EnemyDebugOverlay.h"
#include "game/enemy_ai/EnemyEyes.h"
#include "game/enemy_ai/EnemyRadar.h"
#include "game/enemy_ai/KestraIdentifier.h"
#include "game/enemy_ai/TimedDestroy.h"
#include "game/enemy_ai/WaypointCreator.h"
#include "game/enemy_ai/WaypointIdentifier.h"

void RegisterEnemyAiTypes() {
    Tarvel::Kestra::Enemy::AIData::StaticType();
    Tarvel::Kestra::Enemy::EnemyAI::StaticType();
    Tarvel::Kestra::Enemy::EnemyDebugOverlay::StaticType();
    Tarvel::Kestra::Enemy::EnemyEyes::StaticType();
    Tarvel::Kestra::Enemy::EnemyRadar::StaticType();
    Tarvel::Kestra::Enemy::KestraIdentifier::StaticType();
    Tarvel::Kestra::Enemy::TimedDestroy::StaticType();
    Tarvel::Kestra::Waypoint::WaypointCreator::StaticType();
    WaypointIdentifier::StaticType();
}
