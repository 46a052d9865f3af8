#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class MeshRenderer;
}

namespace Tarvel::Kestra::Enemy {

class EnemyAI;

// Put on an enemy's glowing eyes (a mesh below the enemy object): they shine while the enemy
// can see and go out while it is blind after a kill and once it is dead. Only the look: the
// sensor does the seeing.
class EnemyEyes : public engine::Component {
    FACILITY_COMPONENT(EnemyEyes, engine::Component)

private:
    void Start() override;
    void Update() override;

    engine::Ref<EnemyAI> enemy;
    engine::Ref<engine::MeshRenderer> glow;
};

}  // namespace Tarvel::Kestra::Enemy
