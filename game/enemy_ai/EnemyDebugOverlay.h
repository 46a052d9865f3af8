#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Tarvel::Kestra::Enemy {

class EnemyAI;

// A tester's view of the level's enemies: writes each change of an enemy's state (Patrol,
// Pause, Seek, Chase, Attack, Blind, Dead) to the log as "EnemyAI AGENT: FROM -> TO", and each
// change of the player's enemy-facing health as "EnemyAI player health: N".
class EnemyDebugOverlay : public engine::Component {
    FACILITY_COMPONENT(EnemyDebugOverlay, engine::Component)

public:
    bool logStates = true;

private:
    // After every update, so a frame's transitions are all seen.
    void LateUpdate() override;

    std::vector<std::pair<engine::Ref<EnemyAI>, std::string>> lastStates;
    float lastPlayerHealth = 0.0f;
    bool playerHealthKnown = false;
};

}  // namespace Tarvel::Kestra::Enemy
