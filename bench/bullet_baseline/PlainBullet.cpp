/*
 * Answers an overlap and a ray query with direct calls on a Bullet collision world. The overlap
 * tests a temporary sphere that is never added to the world, gathers the touched objects through a
 * callback, then sorts and thins them. The pointers handed out belong to the caller's world.
 */
#include "bench/bullet_baseline/PlainBullet.h"

#include <algorithm>

namespace bench {

size_t PlainOverlapSphere(btCollisionWorld& world, const btVector3& centre, float radius,
                          std::vector<const btCollisionObject*>& found) {
    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        std::vector<const btCollisionObject*>* found = nullptr;
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int,
                                 int, const btCollisionObjectWrapper* b, int, int) override {
            // Bullet can also report pairs that are close but still apart, with a positive
            // distance; only zero or less counts as touching.
            if (point.getDistance() > 0) return 0;
            // The probe may stand on either side of the pair, so the other side is taken.
            found->push_back(a->getCollisionObject() == self ? b->getCollisionObject()
                                                             : a->getCollisionObject());
            return 0;
        }
    };
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
    found.clear();
    Callback callback;
    callback.self = &probe;
    callback.found = &found;
    world.contactTest(&probe, callback);
    std::sort(found.begin(), found.end(),
              [](auto* x, auto* y) { return x->getUserIndex() < y->getUserIndex(); });
    // Drops only equal neighbours, so the sort must come first: indices 7, 3, 7 become 3, 7, 7 and
    // then 3, 7. This relies on different objects having different indices.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found.size();
}

const btCollisionObject* PlainRay(btCollisionWorld& world, const btVector3& from,
                                  const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    world.rayTest(from, to, callback);
    return callback.hasHit() ? callback.m_collisionObject : nullptr;
}

}  // namespace bench
