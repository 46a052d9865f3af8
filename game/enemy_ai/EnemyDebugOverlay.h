#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace Tarvel::Kestra::Enemy {

class EnemyAI;

// A tester's view of the level's enemies. Writes each change of an enemy's state (Patrol,
// Pause, Seek, Chase, Attack, Blind, Dead) to the log as "EnemyAI AGENT: FROM -> TO", and each
// change of the player's enemy-facing health as "EnemyAI player health: N". When shown (the
// "debug-ai" switch of the command line, or F3) it draws each sensor's vision cone and hearing
// radius, the sight rays, each agent's way ahead and its state label.
class EnemyDebugOverlay : public engine::Component {
    FACILITY_COMPONENT(EnemyDebugOverlay, engine::Component)

public:
    bool logStates = true;
    bool showOverlay = false;

private:
    void Start() override;
    // After every update, so a frame's transitions are all seen.
    void LateUpdate() override;
    void LogChanges();
    void Draw();
    // Tells every sensor, switched off ones too, that its rays are no longer drawn.
    void HideRays();
    void DrawEnemy(EnemyAI& enemy);
    void Line(const glm::vec3& from, const glm::vec3& to, int colour);
    void Circle(const glm::vec3& centre, float radius, int colour);
    void Label(const glm::vec3& at, const std::string& text);
    void HideUnused();

    std::vector<std::pair<engine::Ref<EnemyAI>, std::string>> lastStates;
    float lastPlayerHealth = 0.0f;
    bool playerHealthKnown = false;
    bool raysShown = false;

    // The labels, reused each frame; the lines are the renderer's debug lines.
    engine::Ref<engine::GameObject> labelCanvas;
    std::vector<engine::Ref<engine::Text>> labels;
    size_t labelsUsed = 0;
};

}  // namespace Tarvel::Kestra::Enemy
