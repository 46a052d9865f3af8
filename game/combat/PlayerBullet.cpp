/*
 * Turns a collision into damage. The health is looked up on the object hit but the amount on its
 * parent, so an enemy's tagged collider must be a direct child of the object that holds AIData.
 * Awake already schedules the bullet's removal, whatever it hits.
 */
#include "game/combat/PlayerBullet.h"

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/physics/Collision.h"
#include "game/combat/EnemyHealthManager.h"
#include "game/enemy_ai/AIData.h"

namespace Tarvel::Kestra::HealthAndDamage {

void PlayerBullet::Reflect(engine::Reflector<PlayerBullet>& r) {
    r.Field("enemyTag", &PlayerBullet::enemyTag);
}

void PlayerBullet::Awake() {
    engine::Destroy(gameObject(), kLifeSeconds);
}

void PlayerBullet::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other || other->tag != enemyTag) return;
    engine::Log::Info("Bullet Hit Enemy");
    engine::Transform* parent = other->transform().parent();
    // Becomes null when the parent or its AIData is absent, so an earlier enemy's damage is not
    // reused.
    info = parent ? parent->gameObject().GetComponent<Enemy::AIData>() : nullptr;
    if (!info) return;
    if (auto* health = other->GetComponent<EnemyHealthManager>())
        health->TakeDamage(info->enemyTakeDamageValue);
}

}  // namespace Tarvel::Kestra::HealthAndDamage

FACILITY_REGISTER(Tarvel::Kestra::HealthAndDamage::PlayerBullet)
