#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Tarvel::Kestra::Enemy {
class AIData;
}

namespace Tarvel::Kestra::HealthAndDamage {

// One of the player's bullets: lives 3 seconds, and each time it touches an object tagged
// `enemyTag` it takes the enemy's configured damage off that object's enemy health. A hit does
// not stop it; it can bounce and hit again.
class PlayerBullet : public engine::Component {
    FACILITY_COMPONENT(PlayerBullet, engine::Component)

public:
    std::string enemyTag;  // set on the bullet template; "" hits nothing

    static constexpr float kLifeSeconds = 3.0f;

private:
    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    engine::Ref<Enemy::AIData> info;  // the configuration of the enemy hit last
};

}  // namespace Tarvel::Kestra::HealthAndDamage
