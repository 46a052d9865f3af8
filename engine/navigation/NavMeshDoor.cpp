#include "engine/navigation/NavMeshDoor.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Register.h"
#include "engine/Transform.h"

namespace engine {

void NavMeshDoor::Reflect(Reflector<NavMeshDoor>& r) {
    r.Field("hasShutPose", &NavMeshDoor::hasShutPose)
        .Field("shutPosition", &NavMeshDoor::shutPosition)
        .Field("shutRotation", &NavMeshDoor::shutRotation);
}

// Before any update: an animation that opens the door in the first frame moves the leaf
// only after this.
void NavMeshDoor::Awake() {
    shutLocalPosition = transform().localPosition();
    shutLocalRotation = transform().localRotation();
    poseTaken = true;
}

glm::mat4 NavMeshDoor::ShutToWorld() const {
    // A leaf that has not woken yet stands where it was placed.
    const glm::vec3 position = hasShutPose ? shutPosition
                               : poseTaken ? shutLocalPosition
                                           : transform().localPosition();
    const glm::quat rotation = hasShutPose ? EulerToQuat(shutRotation)
                               : poseTaken ? shutLocalRotation
                                           : transform().localRotation();
    glm::mat4 local = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    local = glm::scale(local, transform().localScale());
    const Transform* parent = transform().parent();
    return parent ? parent->localToWorldMatrix() * local : local;
}

}  // namespace engine

FACILITY_REGISTER(engine::NavMeshDoor)
