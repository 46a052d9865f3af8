#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace engine {

// Marks the solid collider on its object as a door leaf. The leaf is not baked into the
// navigation mesh as a wall; instead the floor under its shut footprint (turned as the leaf
// is) becomes a door passage, walkable while the leaf is out of the way and closed to agents
// while any part of it is inside. Whether it is shut is read from where the leaf stands, from
// the first frame on.
//
// The shut pose is where the leaf stands when it comes into the scene, before anything moves
// it; a leaf placed open gives its shut pose in hasShutPose, shutPosition and shutRotation.
class NavMeshDoor : public Component {
    FACILITY_COMPONENT(NavMeshDoor, Component)

public:
    bool hasShutPose = false;
    glm::vec3 shutPosition{0.0f};  // in the leaf's parent's space
    glm::vec3 shutRotation{0.0f};  // Euler angles in degrees, in the parent's space

    // The leaf's object placed shut in the world (its scale as it is now).
    glm::mat4 ShutToWorld() const;

private:
    void Awake() override;

    glm::vec3 shutLocalPosition{0.0f};
    glm::quat shutLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool poseTaken = false;
};

}  // namespace engine
