#include "game/enemy_ai/EnemyDebugOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "game/combat/PlayerHealthManager.h"
#include "game/enemy_ai/EnemyAI.h"

namespace Tarvel::Kestra::Enemy {

void EnemyDebugOverlay::Reflect(engine::Reflector<EnemyDebugOverlay>& r) {
    r.Field("logStates", &EnemyDebugOverlay::logStates);
}

void EnemyDebugOverlay::LateUpdate() {
    const float health = HealthAndDamage::PlayerHealthManager::currentPlayerHealth;
    if (logStates && playerHealthKnown && health != lastPlayerHealth) {
        char text[64];
        std::snprintf(text, sizeof text, "EnemyAI player health: %g", health);
        engine::Log::Info(text);
    }
    lastPlayerHealth = health;
    playerHealthKnown = true;

    std::erase_if(lastStates, [](const auto& entry) { return !entry.first; });
    for (EnemyAI* enemy : engine::FindObjectsOfType<EnemyAI>()) {
        const std::string state = enemy->StateLabel();
        auto known = std::find_if(lastStates.begin(), lastStates.end(), [enemy](const auto& entry) {
            return entry.first.get() == enemy;
        });
        if (known == lastStates.end()) {
            lastStates.emplace_back(enemy, state);
            continue;
        }
        if (known->second == state) continue;
        if (logStates) {
            const engine::Transform* root = enemy->transform().parent();
            const std::string agent = root ? root->gameObject().name : enemy->name();
            engine::Log::Info("EnemyAI " + agent + ": " + known->second + " -> " + state);
        }
        known->second = state;
    }
}

}  // namespace Tarvel::Kestra::Enemy

FACILITY_REGISTER(Tarvel::Kestra::Enemy::EnemyDebugOverlay)
