/*
 * Looks the service up in the current runtime on each call.
 */
#include "engine/physics/PhysicsBodies.h"

#include "engine/Runtime.h"

namespace engine {

PhysicsBodies& PhysicsBodies::Current() {
    return Runtime::Current().GetService<PhysicsBodies>();
}

}  // namespace engine
