/*
 * Puts colliders into an empty world and questions it with rays, sphere overlaps and body bounds.
 * Hits are mostly reduced to object names, so an expected answer is a string or a list of strings.
 * Many queries follow a change directly, without world.Step, and so require that moves, switches
 * and field writes show up at once. Removal by Destroy and bounds read from the physics world are
 * checked after a step. Order matters too: overlap results must come back in the same sequence for
 * the same world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/GameObject.h"
#include "engine/MeshFilter.h"
#include "engine/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/testing/Testing.h"

using namespace engine;
using engine::testing::World;

namespace {

// Makes a solid unit box on layer 0 unless told otherwise. Size and trigger flag are written after
// the collider has been added, and callers often query without a step, so those late writes must
// already count in the query.
GameObject& Box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f),
                int layer = 0, bool trigger = false) {
    GameObject& object = GameObject::Create(name);
    object.transform().SetPosition(position);
    object.layer = layer;
    auto& box = object.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return object;
}

class PhysicsQueries : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.LoadScene(R"({"objects": []})")); }
    World world;
};

// Gives the name of the object hit, or "-" for a miss, so that hits and misses fit the same column
// of a table.
std::string HitName(glm::vec3 origin, glm::vec3 direction, float distance,
                    uint32_t mask = Physics::DefaultRaycastLayers) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, direction, hit, distance, mask)) return "-";
    return hit.gameObject->name;
}

}  // namespace

TEST_F(PhysicsQueries, RayHitsTheNearestColliderWithinItsDistanceLayersAndMask) {
    Box("Near", {0, 0, 5});
    Box("Far", {0, 0, 10});
    Box("Hidden", {3, 0, 5}, glm::vec3(1.0f), Physics::IgnoreRaycastLayer);
    Box("Layer8", {-3, 0, 5}, glm::vec3(1.0f), 8);
    Box("Volume", {6, 0, 5}, glm::vec3(1.0f), 0, true);

    // Near spans z 4.5 to 5.5, so a ray from the origin needs at least 4.5 to meet it: 4.6 hits
    // and 4.4 misses. A ray that starts inside a box passes it by and finds the next one. A
    // direction of any length but zero works, while a zero direction or a NaN origin is a plain
    // miss.
    struct Case {
        glm::vec3 origin, direction;
        float distance;
        uint32_t mask;
        const char* expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, "Near"},
        {{0, 0, 0}, {0, 0, 2}, 100, Physics::DefaultRaycastLayers, "Near"},  // unnormalised
        {{0, 0, 0}, {0, 0, 1}, 4.6f, Physics::DefaultRaycastLayers, "Near"},
        {{0, 0, 0}, {0, 0, 1}, 4.4f, Physics::DefaultRaycastLayers, "-"},  // face at 4.5
        {{0, 0, 0},
         {0, 0, 1},
         std::numeric_limits<float>::infinity(),
         Physics::DefaultRaycastLayers,
         "Near"},
        {{0, 0, 7}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, "Far"},
        {{0, 0, 5}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, "Far"},  // starts inside Near
        {{0, 0, 0}, {0, 0, 1}, 100, ~(1u << 0), "-"},
        {{3, 0, 0}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, "-"},  // layer 2 skipped
        {{3, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, "Hidden"},
        {{-3, 0, 0}, {0, 0, 1}, 100, 1u << 8, "Layer8"},
        {{-3, 0, 0}, {0, 0, 1}, 100, 1u << 0, "-"},
        {{6, 0, 0}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, "Volume"},
        {{0, 0, 0}, {0, 0, 0}, 100, Physics::DefaultRaycastLayers, "-"},
        {{NAN, 0, 0}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, "-"},
    };
    // Expectations here do not stop the loop, so one run shows all the rows that fail, each with
    // its origin and distance.
    for (const Case& c : cases)
        EXPECT_EQ(HitName(c.origin, c.direction, c.distance, c.mask), c.expected)
            << "from (" << c.origin.x << ", " << c.origin.y << ", " << c.origin.z << ") for "
            << c.distance;

    // The table compares names only; this checks the rest of the hit. The face is at 5 - 0.5 =
    // 4.5, and its normal points back along -Z towards the origin of the ray.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.collider, world.Find("Near")->GetComponent<Collider>());
}

TEST_F(PhysicsQueries, TriggersFollowTheGlobalSettingUnlessTheQuerySaysOtherwise) {
    Box("Volume", {0, 0, 5}, glm::vec3(1.0f), 0, true);
    Box("Wall", {0, 0, 10});
    EXPECT_TRUE(Physics::queriesHitTriggers());
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 100), "Volume");
    // This changes the default for later queries. The ray now goes through the volume to the wall,
    // and the overlap around the volume finds nothing, as the wall is out of its reach.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 100), "Wall");
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1).size(), 0u);
    RaycastHit hit;
    // An explicit Collide in the query wins over the global setting, which is still false here.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject->name, "Volume");
}

TEST_F(PhysicsQueries, CollidersFollowTheirObjectsAndLeaveTheWorldAtOnce) {
    GameObject& box = Box("Box", {0, 0, 5});
    // No step follows the move. The near face is now at 19.5, out of reach for a ray of 10 but not
    // for one of 30.
    box.transform().SetPosition({0, 0, 20});
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 10), "-");
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 30), "Box");

    // Scale stretches the box; re-parenting carries it along with the parent.
    box.transform().SetPosition({0, 0, 5});
    // A depth of 1 scaled by 4 gives a half depth of 2, so the face moves from 4.5 to 5 - 2 = 3.
    box.transform().SetLocalScale({1, 1, 4});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    GameObject& parent = GameObject::Create("Parent");
    box.transform().SetParent(&parent.transform());
    // Only the parent is moved, yet the box must now be found at x 10.
    parent.transform().SetPosition({10, 0, 0});
    EXPECT_EQ(HitName({10, 0, 0}, {0, 0, 1}, 10), "Box");

    parent.SetActive(false);
    EXPECT_EQ(HitName({10, 0, 0}, {0, 0, 1}, 10), "-");
    parent.SetActive(true);
    EXPECT_EQ(HitName({10, 0, 0}, {0, 0, 1}, 10), "Box");
    box.GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(HitName({10, 0, 0}, {0, 0, 1}, 10), "-");
    // Switched on again first, so that the miss below comes from the destruction and not from a
    // disabled collider.
    box.GetComponent<Collider>()->SetEnabled(true);
    Destroy(box);
    world.Step();
    EXPECT_EQ(HitName({10, 0, 0}, {0, 0, 1}, 10), "-");
}

// Overlap results must not depend on chance within a run or between two runs, so the same world is
// built twice and asked twice each time.
TEST(PhysicsOverlap, ReportsEveryTouchingColliderInAStableOrder) {
    // Built in a scrambled order; the answer must be the same for the same world.
    const auto run = [] {
        World world;
        EXPECT_TRUE(world.LoadScene(R"({"objects": []})"));
        for (int i = 0; i < 40; ++i) {
            // 17 and 40 share no factor, so i from 0 to 39 gives each k once, in mixed order: 0,
            // 17, 34, 11 and so on. The boxes fill a grid 8 wide and 5 deep with a spacing of 2.
            const int k = (i * 17) % 40;
            Box("B" + std::to_string(k),
                {static_cast<float>(k % 8) * 2.0f, 0, static_cast<float>(k / 8) * 2.0f});
        }
        GameObject& ball = GameObject::Create("Ball");
        ball.AddComponent<SphereCollider>().radius = 0.5f;
        ball.transform().SetPosition({3, 0, 3});
        // Names are kept instead of collider pointers because the world ends with this function,
        // while the list is compared after it.
        std::vector<std::string> found;
        for (Collider* c : Physics::OverlapSphere({3, 0, 3}, 3.0f)) found.push_back(c->name());
        std::vector<std::string> again;
        for (Collider* c : Physics::OverlapSphere({3, 0, 3}, 3.0f)) again.push_back(c->name());
        EXPECT_EQ(found, again);
        return found;
    };
    const std::vector<std::string> first = run();
    // From (3, 3) the boxes in the nearest two columns and rows are 0.5 away on that axis, the
    // next ones 2.5. Offsets of 0.5 and 0.5 give 4 boxes, and 0.5 with 2.5, about 2.55 away, gives
    // 8 more. Corners with 2.5 on both axes are about 3.54 away and stay out. B0, built first, is
    // such a corner, which leaves B17 in front.
    ASSERT_EQ(first.size(), 13u);     // 12 boxes within reach and the ball
    EXPECT_EQ(first.front(), "B17");  // the first one built among them
    EXPECT_EQ(first.back(), "Ball");
    EXPECT_EQ(run(), first);
}

TEST(PhysicsOverlap, OrderIsByLayerThenCreationAndSurvivesSwitchingOffAndOn) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": []})"));
    // Player is created first but on layer 8, so it must come last. Sensor and Wall share layer 0
    // and keep the order of their creation.
    Box("Player", {0, 0, 1}, glm::vec3(1.0f), 8);
    Box("Sensor", {0, 0, 0}, glm::vec3(0.2f), 0, true);
    Box("Wall", {1, 0, 0});
    const auto names = [] {
        std::vector<std::string> found;
        for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 3.0f)) found.push_back(c->name());
        return found;
    };
    const std::vector<std::string> expected{"Sensor", "Wall", "Player"};
    EXPECT_EQ(names(), expected);
    // Leaving the world and coming back gives a body a new id, not a new place.
    GameObject* sensor = GameObject::Find("Sensor");
    sensor->SetActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Wall", "Player"}));
    // Sensor has to return in front of Wall, not at the end as a newcomer would.
    sensor->SetActive(true);
    EXPECT_EQ(names(), expected);
    // The same check through the collider's own switch instead of the object's.
    GameObject::Find("Player")->GetComponent<Collider>()->SetEnabled(false);
    GameObject::Find("Player")->GetComponent<Collider>()->SetEnabled(true);
    EXPECT_EQ(names(), expected);
}

TEST(PhysicsOverlap, CountsTouchingAndHonoursTheMask) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": []})"));
    // Its face lies at 2.5 - 0.5 = 2.0, exactly the radius, and that counts as touching. The other
    // box ends at -2.01, a gap of 0.01, and does not.
    Box("Touching", {2.5f, 0, 0});
    Box("Beyond", {-2.51f, 0, 0});
    std::vector<Collider*> found = Physics::OverlapSphere({0, 0, 0}, 2.0f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), "Touching");
    // Neither box is on layer 5, so the mask rules out both. A centre with a NaN gives an empty
    // result, just as such a ray gives a miss.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 2.0f, 1u << 5).empty());
    EXPECT_TRUE(Physics::OverlapSphere({NAN, 0, 0}, 2.0f).empty());
}

// Game code writes collider fields directly, every frame; a write, or a move of any ancestor,
// reaches the body by the next step.
TEST_F(PhysicsQueries, AFieldWrittenDirectlyOrAnAncestorMovedReachesTheBodyByTheNextStep) {
    // One row per kind of change: add puts a collider on the object, change alters it or the
    // topmost ancestor, and min and max are the world bounds expected afterwards. The casts in
    // change rely on add in the same row having made that type.
    struct Case {
        const char* what;
        std::function<Collider&(GameObject&)> add;
        std::function<void(Collider&, GameObject& top)> change;
        glm::vec3 min, max;
    };
    const auto box = [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); };
    const auto capsule = [](GameObject& o) -> Collider& {
        return o.AddComponent<CapsuleCollider>();
    };
    const Case cases[] = {
        {"box size",
         box,
         [](Collider& c, GameObject&) {
             // Bounds are half the size to each side of the centre, so {2, 4, 2} gives 1, 2 and 1.
             static_cast<BoxCollider&>(c).size = {2, 4, 2};
         },
         {-1, -2, -1},
         {1, 2, 1}},
        {"sphere radius",
         [](GameObject& o) -> Collider& { return o.AddComponent<SphereCollider>(); },
         [](Collider& c, GameObject&) { static_cast<SphereCollider&>(c).radius = 2; },
         glm::vec3(-2), glm::vec3(2)},
        {"capsule height",
         capsule,
         [](Collider& c, GameObject&) { static_cast<CapsuleCollider&>(c).height = 6; },
         {-0.5f, -3, -0.5f},
         {0.5f, 3, 0.5f}},
        {"capsule direction",
         capsule,
         [](Collider& c, GameObject&) { static_cast<CapsuleCollider&>(c).direction = 0; },
         {-1, -0.5f, -0.5f},
         {1, 0.5f, 0.5f}},
        {"centre",
         box,
         [](Collider& c, GameObject&) {
             // The offset moves the unit box up by 3, so y runs from 2.5 to 3.5 while the object
             // stays at the origin.
             c.center = {0, 3, 0};
         },
         {-0.5f, 2.5f, -0.5f},
         {0.5f, 3.5f, 0.5f}},
        {"grandparent moved",
         box,
         [](Collider&, GameObject& top) {
             top.transform().SetPosition({10, 0, 0});
         },
         {9.5f, -0.5f, -0.5f},
         {10.5f, 0.5f, 0.5f}},
        {"grandparent scaled",
         box,
         [](Collider&, GameObject& top) {
             // Scale comes down through both levels: half a height of 0.5 times 3 is 1.5.
             top.transform().SetLocalScale({1, 3, 1});
         },
         {-0.5f, -1.5f, -0.5f},
         {0.5f, 1.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& top = GameObject::Create("Top");
        GameObject& middle = GameObject::Create("Middle", &top.transform());
        GameObject& object = GameObject::Create("Object", &middle.transform());
        Collider& collider = c.add(object);
        // Lets the body settle with its first shape, so that the change has to update it and is
        // not simply part of its creation.
        world.Step();
        c.change(collider, top);
        world.Step();
        glm::vec3 min, max;
        // Reads the bounds from the physics world by body, so the check does not go through a ray
        // or overlap query.
        ASSERT_TRUE(PhysicsService::Get().world().Bounds(collider.body(), min, max));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(min[axis], c.min[axis], 1e-3f) << "axis " << axis;
            EXPECT_NEAR(max[axis], c.max[axis], 1e-3f) << "axis " << axis;
        }
        // Clears this row's objects before the next row builds its own at the same place.
        Destroy(top);
        world.Step();
    }
}

// A size with a zero in it and a position with a NaN keep a collider out of queries; each is
// reported once with the object's name.
TEST_F(PhysicsQueries, DegenerateSizesAndBadPositionsAreLeftOutWithOneWarning) {
    GameObject& flat = Box("Flat", {0, 0, 5}, {1, 0, 1});
    GameObject& lost = Box("Lost", {0, 0, 8});
    lost.transform().SetPosition({NAN, 0, 8});
    // Three steps with the same bad values must still leave just two warnings, one for each
    // object.
    world.Step(3);
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 100), "-");
    const auto warnings = world.log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'Flat'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("size (1, 0, 1)"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("'Lost'"), std::string::npos) << warnings[1];

    // Fixed, they come back.
    flat.GetComponent<BoxCollider>()->size = {1, 1, 1};
    lost.transform().SetPosition({0, 0, 8});
    // Flat is usable again and its face at 4.5 is in front of Lost at 7.5, so the ray reports
    // Flat.
    world.Step();
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 100), "Flat");
}

TEST_F(PhysicsQueries, PrimitivesCarryMeshRendererAndTheMatchingCollider) {
    struct Case {
        PrimitiveType type;
        const char* name;
        // With the object at height 0 this is half the shape's height: 0.5 for the cube and
        // sphere, 1 for the capsule, and 0 for the flat plane.
        float top;  // height of the surface a downward ray meets
    } cases[] = {{PrimitiveType::Cube, "Cube", 0.5f},
                 {PrimitiveType::Sphere, "Sphere", 0.5f},
                 {PrimitiveType::Capsule, "Capsule", 1.0f},
                 {PrimitiveType::Plane, "Plane", 0.0f}};
    float x = 0;
    for (const Case& c : cases) {
        GameObject& object = CreatePrimitive(c.type);
        object.transform().SetPosition({x, 0, 0});
        EXPECT_EQ(object.name, c.name);
        EXPECT_NE(object.GetComponent<MeshFilter>(), nullptr);
        EXPECT_NE(object.GetComponent<MeshRenderer>(), nullptr);
        ASSERT_NE(object.GetComponent<Collider>(), nullptr) << c.name;
        RaycastHit hit;
        // The ray runs from y 5 down to -5 and so passes the full height of each shape.
        ASSERT_TRUE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10)) << c.name;
        EXPECT_NEAR(hit.point.y, c.top, 1e-2f) << c.name;
        EXPECT_EQ(hit.gameObject, &object);
        if (c.type == PrimitiveType::Plane) {  // a mesh is met from the front only
            EXPECT_FALSE(Physics::Raycast({x, -5, 0}, {0, 1, 0}, 10));
        }
        Destroy(object);
        world.Step();
        // The next shape gets a spot 20 further along x, away from the one just removed.
        x += 20;
    }
}
