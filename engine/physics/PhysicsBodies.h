#pragma once

#include "engine/Service.h"

namespace engine {

class Collider;
class PhysicsWorld;

// What colliders, rigid bodies and character controllers ask of the running game's physics,
// kept narrow so that they need not know the service: the runtime finds the service listed as
// this interface (PhysicsService, listed by the physics library's registration).
class PhysicsBodies : public Service {
public:
    // The running runtime's physics (created on first use).
    static PhysicsBodies& Current();

    virtual PhysicsWorld& world() = 0;
    // Brings bodies up to date with transforms and fields; only when a transform changed
    // unless forced.
    virtual void Sync(bool force = false) = 0;
    // Brings one collider's body up to date (after its own fields changed).
    virtual void SyncOne(Collider& collider) = 0;
    virtual void Register(Collider& collider) = 0;
    virtual void Unregister(Collider& collider) = 0;
    // The collider's body again, after its object gained or lost a rigid body.
    virtual void Refresh(Collider& collider) = 0;
};

}  // namespace engine
