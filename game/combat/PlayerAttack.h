#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/physics/Collision.h"

namespace engine {
struct Template;
class Transform;
}  // namespace engine

namespace Tarvel::Kestra::HealthAndDamage {

// The player's gun: while the key is held it fires one bullet a frame from "BulletSpawnPos"
// along the attacker's forward axis, and logs the tag of what the aiming ray meets.
class PlayerAttack : public engine::Component {
    FACILITY_COMPONENT(PlayerAttack, engine::Component)

public:
    engine::KeyCode shootKey = engine::KeyCode::LeftControl;
    std::shared_ptr<engine::Template> bulletPrefab;  // carries a collider and a rigid body
    // Where bullets appear; on creation the child "BulletSpawnPos" of this object.
    engine::Ref<engine::Transform> spawnPoint;
    float bulletRange = 10.0f;  // length of the aiming ray

    static constexpr float kBulletSpeed = 100.0f;

private:
    void Awake() override;
    void Update() override;
    void Fire();
    void Aim();

    engine::RaycastHit hit;
    bool warnedNoSpawnPoint = false;
};

}  // namespace Tarvel::Kestra::HealthAndDamage
