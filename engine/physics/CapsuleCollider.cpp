/*
 * Builds a capsule shape from local sizes and the object's scale, and gives those sizes as numbers
 * and text.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Register.h"

namespace engine {

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    r.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

bool CapsuleCollider::BuildShape(const glm::vec3& scale, PhysicsShape& shape) const {
    shape = PhysicsShape{};
    shape.kind = PhysicsShape::Kind::Capsule;
    shape.axis = std::clamp(direction, 0, 2);
    const glm::vec3 s = glm::abs(scale);
    const int a = shape.axis;
    // The two axes beside the capsule's own, wrapping past Z. Along Y with scale (2, 3, 1), radius
    // 0.5 and height 2, this is 2, giving radius 1 and height 6.
    const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    shape.radius = radius * across;
    // A height below two radii becomes a sphere, so zero height is accepted.
    shape.height = std::max(height * s[a], 2.0f * shape.radius);
    return radius > 0 && height >= 0 && shape.IsValid();
}

Collider::SizeFields CapsuleCollider::Size() const {
    return {glm::vec4(radius, height, static_cast<float>(direction), 0.0f)};
}

std::string CapsuleCollider::DescribeSize() const {
    return "radius " + std::to_string(radius) + ", height " + std::to_string(height);
}

}  // namespace engine

FACILITY_REGISTER(engine::CapsuleCollider)
