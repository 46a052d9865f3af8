#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box around the object's centre (the unit cube's collider).
class BoxCollider : public Collider {
    FACILITY_COMPONENT(BoxCollider, Collider)

public:
    glm::vec3 size{1.0f};  // local space, before the object's scale

    bool BuildShape(const glm::vec3& scale, PhysicsShape& shape) const override;
    std::string DescribeSize() const override;
    SizeFields Size() const override;
};

}  // namespace engine
