#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis: `height` counts the caps; the axis' scale stretches the
// height, the larger of the other two the radius.
class CapsuleCollider : public Collider {
    FACILITY_COMPONENT(CapsuleCollider, Collider)

public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 = X, 1 = Y, 2 = Z

    bool BuildShape(const glm::vec3& scale, PhysicsShape& shape) const override;
    std::string DescribeSize() const override;
    SizeFields Size() const override;
};

}  // namespace engine
