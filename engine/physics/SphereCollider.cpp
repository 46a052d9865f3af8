/*
 * Turns the radius and the object's scale into a sphere shape for physics, and reports the
 * unscaled radius as numbers and as text.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Register.h"

namespace engine {

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
    r.Field("radius", &SphereCollider::radius);
}

bool SphereCollider::BuildShape(const glm::vec3& scale, PhysicsShape& shape) const {
    shape = PhysicsShape{};
    shape.kind = PhysicsShape::Kind::Sphere;
    // Mirrored axes count by their size: radius 0.5 at scale (1, -3, 2) gives 1.5.
    const glm::vec3 s = glm::abs(scale);
    shape.radius = radius * std::max({s.x, s.y, s.z});
    // On false, the shape has already been overwritten.
    return radius > 0 && shape.IsValid();
}

Collider::SizeFields SphereCollider::Size() const {
    return {glm::vec4(radius, 0.0f, 0.0f, 0.0f)};
}

std::string SphereCollider::DescribeSize() const {
    return "radius " + std::to_string(radius);
}

}  // namespace engine

FACILITY_REGISTER(engine::SphereCollider)
