/*
 * Builds a level as one JSON string, loads it into the test world and finds an agent's parts by
 * path. Load joins the floor, the player, the extra objects and one AgentJson fragment per agent.
 * The lookups search that loaded scene, so Load has to come first, and they rely on the child name
 * "Enemy" that AgentJson writes.
 */
#include "EnemyLevel.h"

#include <sstream>

#include "engine/Random.h"
#include "engine/Transform.h"

namespace enemytest {

std::string Vec(const glm::vec3& v) {
    std::ostringstream out;
    out << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return out.str();
}

// The root carries AIData, while EnemyAI sits on a child that moves apart from its waypoints: P0,
// P1 and so on are siblings of that child, placed relative to the root.
std::string AgentJson(const AgentSpec& agentSpec) {
    std::string children =
        R"({"name": "Enemy", "components": [{"type": "Tarvel.Kestra.Enemy.EnemyAI"})";
    // The fragment must hold whole component objects without a comma at either end, since the
    // separator is added here.
    if (!agentSpec.enemyComponents.empty()) children += ", " + agentSpec.enemyComponents;
    children += "]}";
    for (size_t i = 0; i < agentSpec.waypoints.size(); ++i)
        children +=
            R"(, {"name": "P)" + std::to_string(i) + R"(", "position": )" +
            Vec(agentSpec.waypoints[i]) +
            R"(, "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer"},
                       {"type": "SphereCollider", "isTrigger": true}, {"type": "WaypointIdentifier"}]})";
    std::string data = R"({"type": "Tarvel.Kestra.Enemy.AIData")";
    if (!agentSpec.data.empty()) data += ", " + agentSpec.data;
    data += "}";
    return R"({"name": ")" + agentSpec.name + R"(", "position": )" + Vec(agentSpec.position) +
           R"(, "components": [)" + data + R"(], "children": [)" + children + "]}";
}

bool EnemyLevel::Load(const glm::vec3& playerAt, const std::vector<AgentSpec>& agents,
                      const std::string& extraObjects, float playerVolume) {
    // Seeded before the scene loads, so random draws during loading and in later frames start from
    // the same state in each test.
    engine::Random::InitState(12);
    // The floor box is 1 high and centred at y = -0.5, so its top lies at y = 0. The player's box
    // is 1.8 high and centred 0.9 above the pivot, which puts the pivot at its feet.
    std::string objects =
        R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
        {"name": "Player", "layer": 8, "position": )" +
        Vec(playerAt) + R"(, "components": [
            {"type": "BoxCollider", "size": [0.8, 1.8, 0.8], "center": [0, 0.9, 0]},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "AudioSource", "loop": true, "playOnAwake": false, "volume": )" +
        std::to_string(playerVolume) + R"(},
            {"type": "Tarvel.Kestra.HealthAndDamage.PlayerHealthManager", "startingHealth": 100}]})";
    if (!extraObjects.empty()) objects += ", " + extraObjects;
    for (const AgentSpec& agent : agents) objects += ", " + AgentJson(agent);
    const bool loaded = world.LoadScene(
        R"({"settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "agentClimb": 0.3, "agentSlope": 40}},
            "objects": [)" +
        objects + "]}");
    return loaded;
}

// Null when the agent is absent or its child has no such component.
Tarvel::Kestra::Enemy::EnemyAI* EnemyLevel::Enemy(const std::string& agent) {
    engine::GameObject* enemy = world.Find(agent + "/Enemy");
    return enemy ? enemy->GetComponent<Tarvel::Kestra::Enemy::EnemyAI>() : nullptr;
}

Tarvel::Kestra::Enemy::AIData* EnemyLevel::Data(const std::string& agent) {
    engine::GameObject* root = world.Find(agent);
    return root ? root->GetComponent<Tarvel::Kestra::Enemy::AIData>() : nullptr;
}

engine::NavMeshAgent* EnemyLevel::Agent(const std::string& agent) {
    engine::GameObject* enemy = world.Find(agent + "/Enemy");
    return enemy ? enemy->GetComponent<engine::NavMeshAgent>() : nullptr;
}

void EnemyLevel::MovePlayer(const glm::vec3& to) {
    Player()->transform().SetPosition(to);
}

}  // namespace enemytest
