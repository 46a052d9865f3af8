/*
 * Turns a box's local size and its object's scale into a physics shape, and gives the same size as
 * numbers and text.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>
#include <sstream>

#include "engine/Register.h"

namespace engine {

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    r.Field("size", &BoxCollider::size);
}

bool BoxCollider::BuildShape(const glm::vec3& scale, PhysicsShape& shape) const {
    shape = PhysicsShape{};
    shape.kind = PhysicsShape::Kind::Box;
    shape.halfExtents = glm::abs(size * scale) * 0.5f;
    // The extents above are absolute, so a negative size is caught here; size 2 at scale -3 still
    // gives 3.
    return size.x > 0 && size.y > 0 && size.z > 0 && shape.IsValid();
}

Collider::SizeFields BoxCollider::Size() const {
    return {glm::vec4(size, 0.0f)};
}

std::string BoxCollider::DescribeSize() const {
    std::ostringstream text;
    text << "size (" << size.x << ", " << size.y << ", " << size.z << ")";
    return text.str();
}

}  // namespace engine

FACILITY_REGISTER(engine::BoxCollider)
