#pragma once

#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace engine {

class Collider;

// Makes the collider on its object a simulated body: the fixed step moves it and writes its
// pose back to the transform. Kinematic bodies are moved by their transform instead and push
// simulated ones.
class Rigidbody : public Component {
    FACILITY_COMPONENT(Rigidbody, Component)

public:
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& value);
    glm::vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& value);
    // Adds velocity at once (an impulse divided by the mass).
    void AddImpulse(const glm::vec3& impulse);

    // The collider it moves (the first one on its object), or nullptr.
    Collider* collider() const;

protected:
    void OnEnable() override;

private:
    // Velocity set before the body exists (on a new object, before the next step).
    glm::vec3 pendingVelocity{0.0f};
    bool hasPendingVelocity = false;
    friend class PhysicsService;
};

}  // namespace engine
