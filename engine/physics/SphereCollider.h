#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere; the object's largest scale axis scales its radius.
class SphereCollider : public Collider {
    FACILITY_COMPONENT(SphereCollider, Collider)

public:
    float radius = 0.5f;

    bool BuildShape(const glm::vec3& scale, PhysicsShape& shape) const override;
    std::string DescribeSize() const override;
    SizeFields Size() const override;
};

}  // namespace engine
