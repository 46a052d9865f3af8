#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/Component.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A perspective view of the scene. Every enabled camera on an active object draws, lowest
// depth first; switching a camera's object off (as a cut-scene does) stops its drawing.
class Camera : public Component {
    FACILITY_COMPONENT(Camera, Component)

public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    // Skybox draws as the background colour: the game has no sky.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    glm::vec4 rect{0, 0, 1, 1};  // normalised viewport x, y (from bottom left), width, height
    int cullingMask = -1;        // bit per layer

    // The enabled camera tagged "MainCamera" (the first in tree order), or nullptr.
    static Camera* main();
    // Every camera that draws this frame, lowest depth first (tree order among equals).
    static std::vector<Camera*> allCameras();

    // Width over height of the camera's part of the screen.
    float aspect() const;
    glm::mat4 projectionMatrix() const;
    // Screen pixels (origin bottom left) and distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
};

}  // namespace engine
