#pragma once

// The plain Bullet calls a game would make without our physics layer: the baselines that the
// physics and enemy benchmarks measure our queries against.

#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <vector>

namespace bench {

// A sphere overlap as a contact test of a sphere object: touching points only, each object once,
// in the order of their user index (a stable order, as ours is).
size_t PlainOverlapSphere(btCollisionWorld& world, const btVector3& centre, float radius,
                          std::vector<const btCollisionObject*>& found);

// The nearest object a ray from `from` to `to` hits, or null.
const btCollisionObject* PlainRay(btCollisionWorld& world, const btVector3& from,
                                  const btVector3& to);

}  // namespace bench
