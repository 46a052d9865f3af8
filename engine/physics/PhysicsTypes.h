#pragma once

namespace engine {

// Makes colliders, rigid bodies and the character controller known to content; called once at
// start-up, in layer order.
void RegisterPhysicsTypes();

}  // namespace engine
