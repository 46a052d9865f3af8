/*
 * Finds the cameras that draw and turns a camera's settings into a projection and into screen
 * positions. allCameras and main search the scene afresh on each call and pass over disabled
 * cameras. WorldToScreenPoint uses projectionMatrix, which takes its shape from aspect, so all
 * three follow the current screen size and rect.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"

FACILITY_ENUM_NAMES(engine::CameraClearFlags, {"Skybox", engine::CameraClearFlags::Skybox},
                    {"SolidColor", engine::CameraClearFlags::SolidColor},
                    {"Depth", engine::CameraClearFlags::Depth},
                    {"Nothing", engine::CameraClearFlags::Nothing})

namespace engine {

void Camera::Reflect(Reflector<Camera>& r) {
    r.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("rect", &Camera::rect)
        .Field("cullingMask", &Camera::cullingMask);
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    for (Camera* camera : FindObjectsOfType<Camera>())
        if (camera->isActiveAndEnabled()) cameras.push_back(camera);
    // Stable, so cameras of equal depth keep the order in which they were found.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

Camera* Camera::main() {
    for (Camera* camera : FindObjectsOfType<Camera>())
        if (camera->isActiveAndEnabled() && camera->CompareTag("MainCamera")) return camera;
    return nullptr;
}

float Camera::aspect() const {
    const glm::vec2 screen = Screen::size();
    const float w = screen.x * rect.z, h = screen.y * rect.w;
    // A screen or rect without height would divide by zero; 1 stands in.
    return h > 0 ? w / h : 1.0f;
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 local = transform().InverseTransformPoint(world);
    // Mirror Z into GL's camera space, project, then map to pixels of the viewport.
    const glm::vec4 clip = projectionMatrix() * glm::vec4(local.x, local.y, -local.z, 1.0f);
    const glm::vec2 screen = Screen::size();
    // A point in the camera's own plane cannot be projected. One behind the camera still gets an x
    // and y, and is told by its negative z.
    if (clip.w == 0) return {0, 0, local.z};
    // ndc runs from -1 to 1 across the viewport: with rect {0.5, 0, 0.5, 1} on 1280 pixels, ndc.x
    // 0 gives (0.5 + 0.5 * 0.5) * 1280 = 960.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(rect.x + (ndc.x * 0.5f + 0.5f) * rect.z) * screen.x,
            (rect.y + (ndc.y * 0.5f + 0.5f) * rect.w) * screen.y, local.z};
}

FACILITY_REGISTER(Camera)

}  // namespace engine
