/*
 * While the key is held, each frame spawns a bullet and then casts a ray. The two are independent:
 * the ray only logs, and damage comes from the bullet's own collisions. Awake looks up the spawn
 * point that Fire depends on.
 */
#include "game/combat/PlayerAttack.h"

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/PlayerBullet.h"

namespace Tarvel::Kestra::HealthAndDamage {

void PlayerAttack::Reflect(engine::Reflector<PlayerAttack>& r) {
    r.Field("shootKey", &PlayerAttack::shootKey)
        .Field("bulletPrefab", &PlayerAttack::bulletPrefab)
        .Field("spawnPoint", &PlayerAttack::spawnPoint)
        .Field("bulletRange", &PlayerAttack::bulletRange);
}

void PlayerAttack::Awake() {
    spawnPoint = transform().Find("BulletSpawnPos");
}

void PlayerAttack::Update() {
    if (!engine::Input::GetKey(shootKey)) return;
    Fire();
    Aim();
}

void PlayerAttack::Fire() {
    if (!bulletPrefab) return;
    if (!spawnPoint) {
        // Fire runs on each frame the key is held, so the flag keeps this to one warning per
        // component.
        if (!warnedNoSpawnPoint)
            engine::Log::Warning(gameObject().Path() +
                                 ": PlayerAttack has no child \"BulletSpawnPos\"");
        warnedNoSpawnPoint = true;
        return;
    }
    engine::GameObject* bullet = engine::Runtime::Current().Instantiate(
        *bulletPrefab, spawnPoint->position(), spawnPoint->rotation());
    if (!bullet) return;
    // The template may lack this component or the rigid body; without them the bullet would have
    // no lifetime, deal no damage or have no velocity to set.
    if (!bullet->GetComponent<PlayerBullet>()) bullet->AddComponent<PlayerBullet>();
    engine::Rigidbody* body = bullet->GetComponent<engine::Rigidbody>();
    if (!body) body = &bullet->AddComponent<engine::Rigidbody>();
    // Uses this object's forward axis, not the spawn point's, so shots run parallel to the ray in
    // Aim.
    body->SetVelocity(transform().forward() * kBulletSpeed);
    // A bullet never hits its shooter.
    engine::Collider* bulletCollider = bullet->GetComponent<engine::Collider>();
    // Taken from the top of the hierarchy, so this component can sit on a child of the shooter.
    engine::Collider* shooter = transform().root().gameObject().GetComponent<engine::Collider>();
    if (bulletCollider && shooter) engine::Physics::IgnoreCollision(*bulletCollider, *shooter);
}

void PlayerAttack::Aim() {
    if (!engine::Physics::Raycast(transform().position(), transform().forward(), hit, bulletRange))
        return;
    engine::Log::Info("Has hit of tag: " + hit.gameObject->tag);
}

}  // namespace Tarvel::Kestra::HealthAndDamage

FACILITY_REGISTER(Tarvel::Kestra::HealthAndDamage::PlayerAttack)
