/*
 * Finds the enemy above and the renderer beside it once in Start, then matches the renderer to the
 * enemy's flags each frame.
 */
#include "game/enemy_ai/EnemyEyes.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemy_ai/EnemyAI.h"

namespace Tarvel::Kestra::Enemy {

void EnemyEyes::Reflect(engine::Reflector<EnemyEyes>&) {}

void EnemyEyes::Start() {
    enemy = GetComponentInParent<EnemyAI>();
    glow = GetComponent<engine::MeshRenderer>();
    if (!enemy || !glow)
        engine::Log::Warning("Tarvel.Kestra.Enemy.EnemyEyes on \"" + gameObject().Path() +
                             "\": needs a MeshRenderer here and an EnemyAI above; the eyes stay "
                             "as they are");
}

void EnemyEyes::Update() {
    // Start has already warned about a missing part, so this stays silent.
    if (!enemy || !glow) return;
    const bool seeing = !enemy->IsRetreating() && !enemy->IsDead();
    // Touches the renderer only when the state differs, not every frame.
    if (glow->enabled() != seeing) glow->SetEnabled(seeing);
}

}  // namespace Tarvel::Kestra::Enemy

FACILITY_REGISTER(Tarvel::Kestra::Enemy::EnemyEyes)
