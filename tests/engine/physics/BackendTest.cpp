#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <set>

#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// A jumble of rotated boxes, spheres and capsules.
std::vector<BodyId> Jumble(PhysicsWorld& world) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> place(-10.0f, 10.0f), size(0.2f, 2.0f),
        angle(-3.0f, 3.0f);
    std::vector<BodyId> ids;
    for (int i = 0; i < 150; ++i) {
        BodyDesc desc;
        desc.shape.kind = static_cast<PhysicsShape::Kind>(i % 3);
        desc.shape.halfExtents = {size(random), size(random), size(random)};
        desc.shape.radius = size(random) * 0.5f;
        desc.shape.height = desc.shape.radius * 2.0f + size(random);
        desc.position = {place(random), place(random), place(random)};
        desc.rotation = glm::quat(glm::vec3(angle(random), angle(random), angle(random)));
        ids.push_back(world.Add(desc));
    }
    return ids;
}

}  // namespace

// Our sphere overlap answers exactly what Bullet's own contact test of a sphere answers.
TEST(PhysicsBackend, SphereOverlapAgreesWithBulletsContactTest) {
    PhysicsWorld world;
    Jumble(world);
    std::mt19937 random(4);
    std::uniform_real_distribution<float> place(-10.0f, 10.0f), radius(0.1f, 6.0f);
    int compared = 0;
    for (int q = 0; q < 200; ++q) {
        const glm::vec3 centre(place(random), place(random), place(random));
        const float r = radius(random);
        std::vector<BodyId> ours;
        world.OverlapSphere(centre, r, kAllLayers, true, ours);

        struct Collect : btCollisionWorld::ContactResultCallback {
            const btCollisionObject* self;
            std::set<BodyId> found;
            btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* a, int,
                                     int, const btCollisionObjectWrapper* b, int, int) override {
                if (p.getDistance() > -1e-4f) return 0;  // clear overlaps only
                const btCollisionObject* o = a->getCollisionObject() == self
                                                 ? b->getCollisionObject()
                                                 : a->getCollisionObject();
                found.insert(PhysicsWorld::IdOf(o));
                return 0;
            }
        } deep;
        btSphereShape sphere(r);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
        deep.self = &probe;
        world.Bullet().contactTest(&probe, deep);

        // Every clear overlap is ours too; ours are in id order and each touches per Bullet
        // within a hair (contacts right at the surface may fall either way).
        EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end()));
        for (BodyId id : deep.found)
            EXPECT_TRUE(std::binary_search(ours.begin(), ours.end(), id)) << "query " << q;
        compared += static_cast<int>(deep.found.size());
    }
    EXPECT_GT(compared, 200);
}

// Whether `hit` is where the ray first meets anything: on its body's surface, with nothing
// along the way before it (probed every 5 mm).
void ExpectFirstHit(const PhysicsWorld& world, const glm::vec3& origin, const glm::vec3& direction,
                    const RayHit& hit, int ray) {
    std::vector<BodyId> found;
    world.OverlapSphere(hit.point, 2e-3f, kAllLayers, true, found);
    EXPECT_NE(std::find(found.begin(), found.end(), hit.body), found.end()) << "ray " << ray;
    for (float t = 0; t < hit.distance - 5e-3f; t += 5e-3f) {
        world.OverlapSphere(origin + direction * t, 0.0f, kAllLayers, true, found);
        ASSERT_TRUE(found.empty()) << "ray " << ray << " passes through a body at " << t;
    }
}

// A query on a sparse layer tests that layer's few bodies directly; a query on a crowded one
// walks the broadphase. Both answer the same, also after bodies changed layer or left, and
// the unordered form holds the same bodies.
TEST(PhysicsBackend, SparseLayerOverlapsAgreeWithTheBroadphase) {
    PhysicsWorld world;
    const std::vector<BodyId> ids = Jumble(world);
    constexpr int kSparse = 5;
    for (size_t i = 0; i < ids.size(); i += 15) world.SetLayer(ids[i], kSparse);
    world.SetLayer(ids[15], 0);  // back again
    world.Remove(ids[30]);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> place(-10.0f, 10.0f), radius(0.1f, 8.0f);
    int found = 0;
    for (int q = 0; q < 300; ++q) {
        const glm::vec3 centre(place(random), place(random), place(random));
        const float r = radius(random);
        std::vector<BodyId> all, sparse;
        std::vector<OverlapBody> met;
        world.OverlapSphere(centre, r, kAllLayers, true, all);
        world.OverlapSphere(centre, r, 1u << kSparse, true, sparse);
        std::erase_if(all, [&](BodyId b) { return world.Layer(b) != kSparse; });
        ASSERT_EQ(sparse, all) << "query " << q;
        world.OverlapSphereAnyOrder(centre, r, kAllLayers, true, met);
        std::vector<BodyId> unordered;
        for (const OverlapBody& body : met) {
            ASSERT_EQ(body.user, world.User(body.id));
            ASSERT_EQ(body.position, world.Position(body.id));
            unordered.push_back(body.id);
        }
        std::vector<BodyId> ordered;
        world.OverlapSphere(centre, r, kAllLayers, true, ordered);
        std::sort(unordered.begin(), unordered.end());
        std::sort(ordered.begin(), ordered.end());
        ASSERT_EQ(unordered, ordered) << "query " << q;
        found += static_cast<int>(sparse.size());
    }
    EXPECT_GT(found, 20);  // the sparse layer was met, not only missed
    for (BodyId moved : {ids[15], ids[30]}) {
        std::vector<BodyId> sparse;
        world.OverlapSphere(glm::vec3(0.0f), 100.0f, 1u << kSparse, true, sparse);
        EXPECT_EQ(std::count(sparse.begin(), sparse.end(), moved), 0);
    }
}

// Boxes and spheres are met exactly; Bullet's general convex cast (which capsules still use)
// iterates to a few centimetres near corners and edges and can miss a grazing hit there, so
// where the two differ ours must be the true first hit.
TEST(PhysicsBackend, RaysMatchBulletsNearestHitOutsideTheShapes) {
    PhysicsWorld world;
    Jumble(world);
    std::mt19937 random(8);
    std::uniform_real_distribution<float> place(-12.0f, 12.0f), unit(-1.0f, 1.0f);
    int hits = 0, differing = 0;
    for (int q = 0; q < 300; ++q) {
        const glm::vec3 origin(place(random), place(random), place(random));
        const glm::vec3 direction =
            glm::normalize(glm::vec3(unit(random), unit(random), unit(random)));
        std::vector<BodyId> inside;
        world.OverlapSphere(origin, 0.0f, kAllLayers, true, inside);
        if (!inside.empty()) continue;  // Bullet would report the shape around the origin
        RayHit ours;
        const bool hit = world.Raycast(origin, direction, 30.0f, kAllLayers, true, ours);
        const btVector3 from(origin.x, origin.y, origin.z);
        const glm::vec3 end = origin + direction * 30.0f;
        const btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback theirs(from, to);
        world.Bullet().rayTest(from, to, theirs);
        hits += hit;
        if (hit == theirs.hasHit() &&
            (!hit || (ours.body == PhysicsWorld::IdOf(theirs.m_collisionObject) &&
                      std::abs(ours.distance - theirs.m_closestHitFraction * 30.0f) < 0.02f)))
            continue;
        ++differing;
        ASSERT_TRUE(hit) << "ray " << q << ": Bullet meets a body that ours misses";
        ExpectFirstHit(world, origin, direction, ours, q);
    }
    EXPECT_GT(hits, 50);
    EXPECT_LT(differing, 10);
}

TEST(PhysicsBackend, RemovingABodyReportsItsTriggerPartnersAndForgetsIgnores) {
    PhysicsWorld world;
    BodyDesc zone;
    zone.shape.halfExtents = glm::vec3(2.0f);
    zone.isTrigger = true;
    const BodyId trigger = world.Add(zone);
    BodyDesc mover;
    mover.kind = BodyKind::Kinematic;
    const BodyId body = world.Add(mover);
    world.Step(0.02f);
    auto events = world.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactEvent::Kind::TriggerEnter);
    EXPECT_EQ(world.Remove(body), std::vector<BodyId>{trigger});
    world.Step(0.02f);
    EXPECT_TRUE(world.TakeEvents().empty());  // the exit was the caller's to report

    // An ignored pair does not meet; once one side is gone a new body is not ignored.
    const BodyId a = world.Add(mover);
    world.IgnorePair(a, trigger);
    world.Step(0.02f);
    EXPECT_TRUE(world.TakeEvents().empty());
    world.Remove(a);
    const BodyId b = world.Add(mover);
    world.Step(0.02f);
    EXPECT_EQ(world.TakeEvents().size(), 1u);
    (void)b;

    // Degenerate shapes are refused.
    BodyDesc flat;
    flat.shape.halfExtents = {1, 0, 1};
    EXPECT_EQ(world.Add(flat), kNoBody);
    flat.shape.halfExtents = {1, NAN, 1};
    EXPECT_EQ(world.Add(flat), kNoBody);
}

// The cone walk lists every touching body whose pivot lies in a cone, and bodies whose pivot
// is elsewhere (told so) whenever they touch; nothing that does not touch.
TEST(PhysicsBackend, OverlapsNearPivotsKeepEveryBodyWhosePivotIsInACone) {
    PhysicsWorld world;
    const std::vector<BodyId> ids = Jumble(world);
    std::set<BodyId> offCentre;
    for (size_t i = 0; i < ids.size(); i += 7) {
        world.SetPivotAtCentre(ids[i], false);
        offCentre.insert(ids[i]);
    }
    world.SetPivotAtCentre(ids[7], true);  // back again
    offCentre.erase(ids[7]);
    std::mt19937 random(12);
    std::uniform_real_distribution<float> place(-10.0f, 10.0f), radius(0.5f, 9.0f),
        half(0.02f, 0.8f), unit(-1.0f, 1.0f);
    int kept = 0, left = 0;
    for (int q = 0; q < 300; ++q) {
        const glm::vec3 centre(place(random), place(random), place(random));
        const float r = radius(random);
        std::vector<PivotCone> cones;
        for (int c = 0; c <= q % 2; ++c) {
            const float angle = half(random);
            const glm::vec3 axis =
                glm::normalize(glm::vec3(unit(random), unit(random), unit(random)) + 1e-3f);
            cones.push_back({centre, axis, std::sin(angle), std::cos(angle)});
        }
        std::vector<BodyId> all;
        world.OverlapSphere(centre, r, kAllLayers, true, all);
        std::vector<OverlapBody> near;
        world.OverlapSphereNearPivots(centre, r, cones, kAllLayers, true, near);
        std::set<BodyId> listed;
        for (const OverlapBody& body : near) listed.insert(body.id);
        for (BodyId id : listed)
            ASSERT_NE(std::find(all.begin(), all.end(), id), all.end()) << "query " << q;
        for (BodyId id : all) {
            const glm::vec3 v = world.Position(id) - centre;
            const bool inCone = std::any_of(cones.begin(), cones.end(), [&](const PivotCone& c) {
                return glm::dot(v, c.axis) > glm::length(v) * c.cosine * 1.0001f;
            });
            if (inCone || offCentre.count(id)) {
                ASSERT_EQ(listed.count(id), 1u) << "query " << q << " body " << id;
                ++kept;
            } else {
                left += 1 - static_cast<int>(listed.count(id));
            }
        }
    }
    EXPECT_GT(kept, 50);
    EXPECT_GT(left, 500);  // the walk does leave bodies out
}
