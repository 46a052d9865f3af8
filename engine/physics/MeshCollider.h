#pragma once

#include <memory>

#include "engine/Mesh.h"
#include "engine/physics/Collider.h"

namespace engine {

// Level geometry given as triangles: the mesh set here, or the object's MeshFilter mesh.
// It never moves with a rigid body (a body on its object holds it in place).
class MeshCollider : public Collider {
    FACILITY_COMPONENT(MeshCollider, Collider)

public:
    std::shared_ptr<Mesh> sharedMesh;

    // The mesh in use: sharedMesh, else the MeshFilter's.
    const Mesh* UsedMesh() const;
    bool BuildShape(const glm::vec3& scale, PhysicsShape& shape) const override;
    std::string DescribeSize() const override;
    SizeFields Size() const override;

private:
    // Scaled triangles are rebuilt only when the mesh, its revision or the scale change.
    mutable std::shared_ptr<const TriangleSoup> cached;
    mutable const Mesh* cachedMesh = nullptr;
    mutable uint32_t cachedRevision = 0;
    mutable glm::vec3 cachedScale{0.0f};
};

}  // namespace engine
