#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationService.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsService.h"
#include "engine/testing/Testing.h"

using namespace engine;
using engine::testing::World;

namespace {

// A 20 x 20 floor with a wall across the middle (x -6..6 at z = 0) and an agent south of it.
constexpr const char* kLevel = R"({
    "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 2, "agentClimb": 0.4, "agentSlope": 45}},
    "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Wall", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [12, 2, 1]}]},
    {"name": "Agent", "position": [0, 0, -6], "components": [
        {"type": "NavMeshAgent", "speed": 3.5, "acceleration": 20, "angularSpeed": 360}]}]})";

// Notes which services its object's first hook could reach.
class ServiceProbe : public Component {
    FACILITY_COMPONENT(ServiceProbe, Component)

public:
    bool physics = false;
    bool navigation = false;

private:
    void Awake() override {
        physics = Runtime::Current().FindService<PhysicsService>() != nullptr;
        navigation = Runtime::Current().FindService<NavigationService>() != nullptr;
    }
};

void ServiceProbe::Reflect(Reflector<ServiceProbe>&) {}

class Agents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadScene(kLevel)) << world.log().Texts().back();
        agentObject = world.Find("Agent");
        agent = agentObject->GetComponent<NavMeshAgent>();
    }
    glm::vec3 At() const { return agentObject->transform().position(); }
    World world;
    GameObject* agentObject = nullptr;
    NavMeshAgent* agent = nullptr;
};

}  // namespace

FACILITY_REGISTER_IN_PROGRAM(ServiceProbe)

namespace {

TEST(NavigationBuild, PhysicsAndNavigationExistForTheFirstAwakeOfASceneWithoutTheirComponents) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "A", "components": [
        {"type": "ServiceProbe"}]}]})"));
    const auto* probe = world.Find("A")->GetComponent<ServiceProbe>();
    EXPECT_TRUE(probe->physics);
    EXPECT_TRUE(probe->navigation);
}

}  // namespace

TEST_F(Agents, WalkAroundAnObstacleAndStopAtTheStoppingDistance) {
    EXPECT_TRUE(NavigationService::Get().Mesh().IsBuilt());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    EXPECT_FALSE(agent->hasPath());

    agent->stoppingDistance = 1.0f;
    ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    // Around the wall's end, longer than the straight 12 m.
    const float start = agent->remainingDistance();
    EXPECT_GT(start, 16.0f);

    float previous = start;
    bool shrinking = true;
    float widest = 0;
    for (int frame = 0; frame < 600; ++frame) {
        world.Step(1, 1.0f / 60.0f);
        const float now = agent->remainingDistance();
        shrinking = shrinking && now <= previous + 1e-3f;
        previous = now;
        widest = std::max(widest, std::abs(At().x));
        // It never walks through the wall.
        EXPECT_FALSE(std::abs(At().z) < 0.5f && std::abs(At().x) < 6.0f) << frame;
    }
    EXPECT_TRUE(shrinking);
    EXPECT_GT(widest, 6.0f);
    EXPECT_LE(agent->remainingDistance(), 1.0f);
    EXPECT_GT(agent->remainingDistance(), 0.95f);
    EXPECT_NEAR(glm::distance(At(), glm::vec3(0, At().y, 6)), 1.0f, 0.05f);
    EXPECT_NEAR(At().y, 0.0f, 0.3f);
    EXPECT_EQ(agent->velocity(), glm::vec3(0.0f));
}

TEST_F(Agents, TurnTowardsTheirHeadingAtTheAngularSpeed) {
    agent->angularSpeed = 90.0f;
    ASSERT_TRUE(agent->SetDestination({-9, 0, -6}));  // straight to the left, facing +Z
    world.Step(1, 0.25f);
    // At most 22.5 degrees in a quarter of a second.
    const glm::vec3 forward = agentObject->transform().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), -22.5f, 1.0f);
    world.Step(60, 1.0f / 60.0f);
    const glm::vec3 later = agentObject->transform().forward();
    EXPECT_NEAR(later.x, -1.0f, 1e-3f);
}

TEST_F(Agents, ADestinationOffTheMeshGoesToTheNearestReachablePoint) {
    ASSERT_TRUE(agent->SetDestination({0, 0, 30}));  // beyond the floor's far edge
    world.Step(600, 1.0f / 60.0f);
    EXPECT_GT(At().z, 8.5f);
    EXPECT_LT(At().z, 10.0f);
    EXPECT_LE(agent->remainingDistance(), 0.01f);
}

TEST_F(Agents, BadInputKeepsTheLastValidStateWithAWarning) {
    ASSERT_TRUE(agent->SetDestination({5, 0, -6}));
    const float remaining = agent->remainingDistance();
    EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
    EXPECT_FALSE(agent->SetDestination({0, 0, 500}));  // nowhere near the mesh
    EXPECT_NEAR(agent->remainingDistance(), remaining, 1e-3f);
    const auto warnings = world.log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::string& w : warnings) EXPECT_NE(w.find("'Agent'"), std::string::npos) << w;

    // Placed far off the mesh, it does not move and says so once.
    GameObject& lost = GameObject::Create("Lost");
    lost.transform().SetPosition({100, 0, 100});
    auto& stray = lost.AddComponent<NavMeshAgent>();
    EXPECT_FALSE(stray.SetDestination({0, 0, 0}));
    world.Step(5);
    EXPECT_EQ(lost.transform().position(), glm::vec3(100, 0, 100));
    EXPECT_FALSE(stray.isOnNavMesh());
}

TEST_F(Agents, RepeatedDestinationsThatCannotBeTakenWarnOncePerAgent) {
    world.log().Clear();
    // Far from the mesh, every frame of a chase: one warning until one is accepted again.
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(agent->SetDestination({0, 0, 500}));
    EXPECT_EQ(world.log().Texts(LogLevel::Warning).size(), 1u);
    ASSERT_TRUE(agent->SetDestination({5, 0, -6}));
    EXPECT_FALSE(agent->SetDestination({0, 0, 500}));
    EXPECT_EQ(world.log().Texts(LogLevel::Warning).size(), 2u);

    // A disabled agent ignores destinations.
    agent->SetEnabled(false);
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(agent->SetDestination({-5, 0, -6}));
    const auto warnings = world.log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings.back().find("disabled"), std::string::npos) << warnings.back();
}

TEST_F(Agents, WarpPutsTheAgentOnTheMeshAndAPositionSetByCodeIsFollowed) {
    ASSERT_TRUE(agent->Warp({5, 1.5f, 5}));
    EXPECT_NEAR(At().x, 5.0f, 1e-3f);
    EXPECT_NEAR(At().z, 5.0f, 1e-3f);
    EXPECT_NEAR(At().y, 0.0f, 0.3f);
    agentObject->transform().SetPosition({-5, 0, 5});
    ASSERT_TRUE(agent->SetDestination({-5, 0, 8}));
    EXPECT_NEAR(agent->remainingDistance(), 3.0f, 0.05f);
}

TEST(NavigationBuild, ScenesWithoutGeometryOrWithBadSettingsGetNoMesh) {
    {
        World world;
        ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Camera"}]})"));
        EXPECT_FALSE(NavigationService::Get().Mesh().IsBuilt());
        EXPECT_TRUE(world.log().Texts(LogLevel::Warning).empty());
    }
    // Settings a content file may get wrong: each is named and nothing is built.
    const struct {
        const char* settings;
        const char* named;
    } cases[] = {
        {R"({"agentRadius": -1})", "agent radius"},
        {R"({"agentSlope": 120})", "agent slope"},
        {R"({"cellSize": 0.001})", "cell size"},
        {R"({"cellHeight": 0.0001})", "cell height"},
        {R"({"tileSize": 100000})", "tile size"},
        {R"({"agentHeight": 1000})", "agent size"},
        {R"({"agentRadius": "wide"})", "agentRadius must be a number"},
    };
    for (const auto& c : cases) {
        World bad;
        ASSERT_TRUE(bad.LoadScene(std::string(R"({"settings": {"navigation": )") + c.settings +
                                  R"(}, "objects": [{"name": "Floor", "components": [
                {"type": "BoxCollider", "size": [10, 1, 10]}]}]})"));
        const bool built = NavigationService::Get().Mesh().IsBuilt();
        const auto warnings = bad.log().Texts(LogLevel::Warning);
        ASSERT_FALSE(warnings.empty()) << c.settings;
        EXPECT_NE(warnings[0].find(c.named), std::string::npos) << warnings[0];
        // A value of the wrong type is skipped and the default stands.
        EXPECT_EQ(built, std::string(c.named).find("must be a number") != std::string::npos)
            << c.settings;
    }
}

// Only level geometry is baked: a solid collider nothing moves. A trigger, a moving body, a
// character, an agent's own collider or a switched-off one leaves the floor under it walkable.
TEST(NavigationBuild, OnlySolidCollidersThatNothingMovesCutTheMesh) {
    const struct {
        const char* components;
        bool cuts;
    } cases[] = {
        {R"({"type": "BoxCollider", "size": [1, 2, 1]})", true},
        {R"({"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true})", false},
        {R"({"type": "BoxCollider", "size": [1, 2, 1], "enabled": false})", false},
        {R"({"type": "BoxCollider", "size": [1, 2, 1]}, {"type": "Rigidbody", "isKinematic": true})",
         false},
        {R"({"type": "CharacterController", "radius": 0.5, "height": 2, "center": [0, 1, 0]})",
         false},
        {R"({"type": "BoxCollider", "size": [1, 2, 1]}, {"type": "NavMeshAgent"})", false},
    };
    for (const auto& c : cases) {
        World world;
        ASSERT_TRUE(world.LoadScene(
            std::string(R"({"settings": {"navigation": {"agentRadius": 0.4}}, "objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
            {"name": "Thing", "components": [)") +
            c.components + "]}]}"))
            << c.components;
        glm::vec3 onMesh;
        const bool walkable =
            NavigationService::Get().Mesh().SamplePosition(glm::vec3(0.0f), 0.2f, onMesh);
        EXPECT_EQ(walkable, !c.cuts) << c.components;
    }
}

TEST(NavigationBuild, AMeshColliderFloorIsWalkable) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Ground", "scale": [2, 1, 2], "components": [
            {"type": "MeshFilter", "mesh": "Plane"}, {"type": "MeshCollider"}]},
        {"name": "Agent", "position": [-8, 0, -8], "components": [{"type": "NavMeshAgent"}]}]})"))
        << world.log().Texts().back();
    auto* agent = world.Find("Agent")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->SetDestination({8, 0, 8}));
    EXPECT_NEAR(agent->remainingDistance(), std::sqrt(2.0f) * 16.0f, 0.5f);
    world.Step(600, 1.0f / 60.0f);
    EXPECT_NEAR(world.Find("Agent")->transform().position().x, 8.0f, 0.05f);
}

namespace {

// Two rooms (south z < 0, north z > 0) split by a wall at z = 0 with two ways through: a door
// leaf at x -1..1 and an open gap at x 7..9.
constexpr const char* kTwoRooms = R"({
    "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 2, "agentClimb": 0.4, "agentSlope": 45}},
    "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [24, 1, 20]}]},
    {"name": "WallWest", "position": [-6.5, 1.5, 0], "components": [{"type": "BoxCollider", "size": [11, 3, 0.4]}]},
    {"name": "WallMiddle", "position": [4, 1.5, 0], "components": [{"type": "BoxCollider", "size": [6, 3, 0.4]}]},
    {"name": "WallEast", "position": [10.5, 1.5, 0], "components": [{"type": "BoxCollider", "size": [3, 3, 0.4]}]},
    {"name": "Leaf", "position": [0, 1.5, 0], "components": [
        {"type": "BoxCollider", "size": [2, 3, 0.2]}, {"type": "NavMeshDoor"}]},
    {"name": "Agent", "position": [0, 0, -6], "components": [
        {"type": "NavMeshAgent", "speed": 3.5, "acceleration": 20, "angularSpeed": 360}]}]})";

class Doors : public Agents {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadScene(kTwoRooms)) << world.log().Texts().back();
        agentObject = world.Find("Agent");
        agent = agentObject->GetComponent<NavMeshAgent>();
        leaf = world.Find("Leaf");
    }
    const NavMesh& Mesh() { return NavigationService::Get().Mesh(); }
    // Through the doorway, not round by the gap.
    bool InDoorway() const { return std::abs(At().z) < 0.3f && std::abs(At().x) < 1.0f; }
    GameObject* leaf = nullptr;
};

}  // namespace

TEST_F(Doors, ALeafOutOfItsPassageOpensTheDoorAndOneInItShutsIt) {
    ASSERT_EQ(Mesh().DoorCount(), 1);
    EXPECT_GT(Mesh().DoorPolygonCount(0), 0);
    const struct {
        const char* pose;
        glm::vec3 position;
        bool active;
        bool open;
    } cases[] = {
        {"as placed", {0, 1.5f, 0}, true, false},
        {"half raised (bottom below an agent's height)", {0, 3.0f, 0}, true, false},
        {"raised above an agent's height", {0, 4.4f, 0}, true, true},
        {"slid aside", {-2.1f, 1.5f, 0}, true, true},
        {"slid half aside", {-1.5f, 1.5f, 0}, true, false},
        {"switched off", {0, 1.5f, 0}, false, true},
        {"back in place", {0, 1.5f, 0}, true, false},
    };
    for (const auto& c : cases) {
        leaf->transform().SetPosition(c.position);
        leaf->SetActive(c.active);
        world.Step();
        EXPECT_EQ(Mesh().IsDoorOpen(0), c.open) << c.pose;
        // Straight through the doorway is 6 m; round by the gap about 17 m.
        NavPath path;
        ASSERT_TRUE(Mesh().FindPath({0, 0, -3}, {0, 0, 3}, path)) << c.pose;
        EXPECT_TRUE(path.complete) << c.pose;
        if (c.open)
            EXPECT_LT(path.length, 6.5f) << c.pose;
        else
            EXPECT_GT(path.length, 15.0f) << c.pose;
    }
}

TEST_F(Doors, ASceneLoadedAgainHasItsDoorsShutAndAChangedLevelItsOwnMesh) {
    leaf->transform().SetPosition({0, 4.4f, 0});
    world.Step();
    ASSERT_TRUE(Mesh().IsDoorOpen(0));
    NavPath path;
    ASSERT_TRUE(world.LoadScene(kTwoRooms));
    ASSERT_TRUE(Mesh().FindPath({0, 0, -3}, {0, 0, 3}, path));
    EXPECT_FALSE(Mesh().IsDoorOpen(0));
    EXPECT_GT(path.length, 15.0f) << "round by the gap while the door is shut";

    // The gap walled up: the shut door is the only way north.
    std::string walled = kTwoRooms;
    walled.replace(walled.find("[3, 3, 0.4]"), 11, "[7, 3, 0.4]");
    walled.replace(walled.find("[10.5, 1.5, 0]"), 14, "[8.5, 1.5, 0]");
    ASSERT_TRUE(world.LoadScene(walled));
    ASSERT_TRUE(Mesh().FindPath({0, 0, -3}, {0, 0, 3}, path));
    EXPECT_FALSE(path.complete);
}

// Voxels round the passage outwards, so a tile edge just inside it leaves a thin door polygon in
// the next tile whose centre lies outside the passage; it opens with its door all the same.
TEST(NavigationDoors, ADoorCutByATileEdgeOpensWhole) {
    engine::testing::World world;
    std::string scene = kTwoRooms;
    // Tiles of 52 cells of 0.2 m from the floor's edge at z = -10: an edge at z = 0.4, inside the
    // passage of a 0.1 m leaf grown by the agent's radius (to 0.45).
    const auto replace = [&scene](const std::string& from, const std::string& to) {
        scene.replace(scene.find(from), from.size(), to);
    };
    replace("\"agentSlope\": 45", "\"agentSlope\": 45, \"tileSize\": 52");
    replace("[2, 3, 0.2]", "[2, 3, 0.1]");
    ASSERT_TRUE(world.LoadScene(scene));
    world.Find("Leaf")->transform().SetPosition({0, 4.4f, 0});
    world.Step();
    const NavMesh& mesh = NavigationService::Get().Mesh();
    ASSERT_TRUE(mesh.IsDoorOpen(0));
    NavPath path;
    ASSERT_TRUE(mesh.FindPath({0, 0, -3}, {0, 0, 3}, path));
    EXPECT_TRUE(path.complete);
    EXPECT_LT(path.length, 6.5f) << "through the doorway";
}

TEST_F(Doors, AnAgentReplansWhenTheDoorOpensOrShutsOnItsWay) {
    // Shut: the way round by the gap.
    ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
    EXPECT_GT(agent->remainingDistance(), 15.0f);
    world.StepSeconds(1.0f);
    const float roundabout = agent->remainingDistance();
    // Opened on the way: the agent turns for the door, a shorter walk.
    leaf->transform().SetPosition({0, 4.4f, 0});
    world.Step();
    EXPECT_LT(agent->remainingDistance(), roundabout - 3.0f);
    bool throughDoor = false;
    for (int frame = 0; frame < 600; ++frame) {
        world.Step();
        throughDoor = throughDoor || InDoorway();
    }
    EXPECT_TRUE(throughDoor);
    EXPECT_NEAR(glm::distance(At(), glm::vec3(0, At().y, 6)), 0.0f, 0.05f);

    // Open: straight back through the door; shut as the agent nears it, it goes round.
    ASSERT_TRUE(agent->SetDestination({0, 0, -6}));
    EXPECT_LT(agent->remainingDistance(), 12.5f);
    world.StepSeconds(1.0f);
    ASSERT_GT(At().z, 1.0f);
    leaf->transform().SetPosition({0, 1.5f, 0});
    float widest = 0;
    for (int frame = 0; frame < 900; ++frame) {
        world.Step();
        EXPECT_FALSE(InDoorway()) << frame;
        widest = std::max(widest, At().x);
    }
    EXPECT_GT(widest, 6.5f);
    EXPECT_NEAR(glm::distance(At(), glm::vec3(0, At().y, -6)), 0.0f, 0.05f);
}

TEST_F(Doors, ADestinationBeyondAShutDoorWithNoOtherWayStopsShortOfIt) {
    // Close the gap: the shut door is the only way north.
    GameObject& plug = GameObject::Create("Plug");
    plug.transform().SetPosition({8, 1.5f, 0});
    plug.AddComponent<BoxCollider>().size = {2.2f, 3, 0.4f};
    NavigationService::Get().Rebuild();
    ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
    world.StepSeconds(5.0f);
    EXPECT_LT(At().z, -0.3f);
    EXPECT_GT(At().z, -1.0f);  // waits at the door
    leaf->transform().SetPosition({0, 4.4f, 0});
    world.StepSeconds(5.0f);
    EXPECT_NEAR(glm::distance(At(), glm::vec3(0, At().y, 6)), 0.0f, 0.05f);
}

TEST(NavigationBuild, ADoorMarkerWithoutALeafSaysSo) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Ghost", "components": [{"type": "NavMeshDoor"}]},
        {"name": "Curtain", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "NavMeshDoor"}]}]})"));
    EXPECT_EQ(NavigationService::Get().Mesh().DoorCount(), 0);
    const auto warnings = world.log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'Ghost'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("'Curtain'"), std::string::npos) << warnings[1];
}

namespace {

// Raises its object's leaf above an agent's height when it starts, before the first update,
// as a door animation opening in the first frame does.
class OpenOnStart : public Component {
    FACILITY_COMPONENT(OpenOnStart, Component)

private:
    void Start() override { transform().SetPosition({0, 4.4f, 0}); }
};

void OpenOnStart::Reflect(Reflector<OpenOnStart>&) {}

}  // namespace

FACILITY_REGISTER_IN_PROGRAM(OpenOnStart)

// The leaf's shut footprint, turned as the leaf stands, is the door; whether the door is shut
// is read from where the leaf is, also for a leaf placed open or opened in the first frame.
TEST(NavigationDoors, TheShutFootprintIsTheDoorAndTheLeafsPlaceSaysIfItIsShut) {
    const struct {
        const char* name;
        const char* leaf;  // the Leaf object's pose and components after its collider
        bool openAtFirst;
        glm::vec3 shutFloor;  // under the shut leaf
        glm::vec3 freeFloor;  // inside the leaf's axis-aligned bounds only when it is turned
        const char* collider = R"({"type": "BoxCollider", "size": [4, 3, 0.2]})";
    } cases[] = {
        {"upright",
         R"("position": [0, 1.5, 0], "components": [)",
         false,
         {0, 0, 0},
         {1.6f, 0, 1.2f}},
        {"turned 45 degrees",
         R"("position": [0, 1.5, 0], "rotation": [0, 45, 0], "components": [)",
         false,
         {1.2f, 0, -1.2f},
         {1.2f, 0, 1.2f}},
        {"a mesh turned 45 degrees",
         R"("position": [0, 1.5, 0], "rotation": [0, 45, 0], "scale": [4, 3, 0.2], "components": [)",
         false,
         {1.2f, 0, -1.2f},
         {1.2f, 0, 1.2f},
         R"({"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshCollider"})"},
        {"placed open, with its shut pose",
         R"("position": [0, 4.4, 0], "components": [
            {"type": "NavMeshDoor", "hasShutPose": true, "shutPosition": [0, 1.5, 0]},)",
         true,
         {0, 0, 0},
         {1.6f, 0, 1.2f}},
        {"opened in the first frame",
         R"("position": [0, 1.5, 0], "components": [
            {"type": "OpenOnStart"},)",
         true,
         {0, 0, 0},
         {1.6f, 0, 1.2f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string leaf = c.leaf;
        if (leaf.find("NavMeshDoor") == std::string::npos) leaf += R"({"type": "NavMeshDoor"},)";
        World world;
        ASSERT_TRUE(world.LoadScene(std::string(R"({
            "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 2, "agentClimb": 0.4}},
            "objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [12, 1, 12]}]},
            {"name": "Leaf", )") + leaf +
                                    c.collider + "]}]}"));
        world.Step();
        const NavMesh& mesh = NavigationService::Get().Mesh();
        ASSERT_EQ(mesh.DoorCount(), 1);
        EXPECT_EQ(mesh.IsDoorOpen(0), c.openAtFirst);
        // An open polygon right there (a sample may also answer with a neighbour's nearest point).
        const auto walkable = [&](const glm::vec3& p) {
            glm::vec3 on;
            return mesh.SamplePosition(p, 0.05f, on) &&
                   glm::length(glm::vec2(on.x - p.x, on.z - p.z)) < 0.05f;
        };
        EXPECT_TRUE(walkable(c.freeFloor));
        EXPECT_EQ(walkable(c.shutFloor), c.openAtFirst);
        // Into its shut place and out again.
        GameObject* leafObject = world.Find("Leaf");
        const glm::vec3 placed = leafObject->transform().position();
        leafObject->transform().SetPosition({0, 1.5f, 0});
        world.Step();
        EXPECT_FALSE(mesh.IsDoorOpen(0));
        EXPECT_FALSE(walkable(c.shutFloor));
        EXPECT_TRUE(walkable(c.freeFloor));
        leafObject->transform().SetPosition({0, 4.4f, 0});
        world.Step();
        EXPECT_TRUE(mesh.IsDoorOpen(0));
        EXPECT_TRUE(walkable(c.shutFloor));
        leafObject->transform().SetPosition(placed);
        EXPECT_TRUE(world.log().Texts(LogLevel::Warning).empty());
    }
}

// Without its shut pose a leaf placed open is taken as shut up where it stands, which shuts no
// floor: that is reported.
TEST(NavigationDoors, ALeafPlacedOpenWithoutItsShutPoseSaysSo) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [12, 1, 12]}]},
        {"name": "Raised", "position": [0, 4.4, 0], "components": [
            {"type": "BoxCollider", "size": [4, 3, 0.2]}, {"type": "NavMeshDoor"}]}]})"));
    const auto warnings = world.log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'Raised'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("hasShutPose"), std::string::npos) << warnings[0];
}

// An agent in the doorway as the door shuts steps out on the side it stands nearer to, and goes
// on from there (round by the gap); it never crosses the shut door.
TEST_F(Doors, AnAgentCaughtInTheDoorwayStepsOutOnItsNearerSide) {
    const struct {
        float from;
        float to;
    } cases[] = {{-0.12f, 6.0f}, {0.12f, -6.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        leaf->transform().SetPosition({0, 4.4f, 0});
        world.Step();
        ASSERT_TRUE(agent->Warp({0, 0, c.from}));
        ASSERT_TRUE(agent->SetDestination({0, 0, c.to}));
        world.Step();
        ASSERT_TRUE(InDoorway());
        leaf->transform().SetPosition({0, 1.5f, 0});
        world.Step();
        const float side = c.from < 0 ? -1.0f : 1.0f;
        EXPECT_GE(At().z * side, 0.3f) << "out of the doorway, on its own side";
        for (int frame = 0; frame < 900; ++frame) {
            world.Step();
            EXPECT_FALSE(InDoorway()) << frame;
        }
        EXPECT_NEAR(glm::distance(At(), glm::vec3(0, At().y, c.to)), 0.0f, 0.05f);
    }
}
