#include "engine/platform/DrawList.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

CameraDraw MakeCamera(const glm::vec3& position, const glm::mat4& rotation, float fovDegrees,
                      float aspect, float nearPlane, float farPlane) {
    CameraDraw camera;
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), position) * rotation;
    // The runtime's camera looks along its +Z; GL's along -Z: mirror Z.
    camera.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
    camera.projection = glm::perspective(glm::radians(fovDegrees), aspect, nearPlane, farPlane);
    camera.position = position;
    return camera;
}

}  // namespace engine
