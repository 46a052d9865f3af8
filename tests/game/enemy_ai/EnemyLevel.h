#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "engine/GameObject.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/testing/Testing.h"
#include "game/combat/PlayerHealthManager.h"
#include "game/enemy_ai/AIData.h"
#include "game/enemy_ai/EnemyAI.h"

// A small level for enemy tests: a 60 x 60 floor, a player (a kinematic box on layer 8, with an
// audio source and the enemy-facing health) and agents built from JSON fragments.
namespace enemytest {

std::string Vec(const glm::vec3& v);

struct AgentSpec {
    std::string name = "Agent";
    glm::vec3 position{0.0f};
    std::string data;                  // extra AIData fields, e.g. R"("sightDistance": 5)"
    std::string enemyComponents;       // extra components of the enemy object
    std::vector<glm::vec3> waypoints;  // local to the agent root
};

std::string AgentJson(const AgentSpec& agentSpec);

class EnemyLevel {
public:
    // Loads the floor, the player at `playerAt`, any `extraObjects` and the agents.
    bool Load(const glm::vec3& playerAt, const std::vector<AgentSpec>& agents,
              const std::string& extraObjects = "", float playerVolume = 0.0f);

    engine::GameObject* Player() { return world.Find("Player"); }
    Tarvel::Kestra::Enemy::EnemyAI* Enemy(const std::string& agent = "Agent");
    Tarvel::Kestra::Enemy::AIData* Data(const std::string& agent = "Agent");
    engine::NavMeshAgent* Agent(const std::string& agent = "Agent");
    void MovePlayer(const glm::vec3& to);
    // Steps frames of 1/60 s until `done` holds or `seconds` pass; false on timeout.
    template <typename F>
    bool StepUntil(F done, float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            world.Step();
            if (done()) return true;
        }
        return false;
    }
    double Now() { return world.runtime().time().time; }

    engine::testing::World world;
};

}  // namespace enemytest
