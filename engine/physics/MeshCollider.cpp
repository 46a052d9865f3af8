/*
 * Builds a physics shape from mesh triangles, choosing the mesh through UsedMesh and keeping one
 * scaled copy that later builds share until the mesh, its revision or the scale changes.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/MeshFilter.h"
#include "engine/Register.h"

namespace engine {

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
    r.Field("sharedMesh", &MeshCollider::sharedMesh);
}

const Mesh* MeshCollider::UsedMesh() const {
    if (sharedMesh) return sharedMesh.get();
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter ? filter->mesh.get() : nullptr;
}

bool MeshCollider::BuildShape(const glm::vec3& scale, PhysicsShape& shape) const {
    shape = PhysicsShape{};
    shape.kind = PhysicsShape::Kind::Mesh;
    const Mesh* mesh = UsedMesh();
    if (!mesh) return false;
    // A new soup is made instead of editing the old one, which shapes already placed still hold;
    // the different pointer is also how SameShape notices the change.
    if (!cached || cachedMesh != mesh || cachedRevision != mesh->Revision() ||
        cachedScale != scale) {
        cached = std::make_shared<TriangleSoup>(TriangleSoup::Scaled(*mesh, scale));
        cachedMesh = mesh;
        cachedRevision = mesh->Revision();
        cachedScale = scale;
    }
    shape.mesh = cached;
    return shape.IsValid();
}

Collider::SizeFields MeshCollider::Size() const {
    const Mesh* mesh = UsedMesh();
    // The revision makes an edit inside the same mesh count as a change of size.
    return {glm::vec4(0.0f), mesh, mesh ? mesh->Revision() : 0};
}

std::string MeshCollider::DescribeSize() const {
    const Mesh* mesh = UsedMesh();
    if (!mesh) return "no mesh";
    return std::to_string(mesh->triangles.size() / 3) + " triangles";
}

}  // namespace engine

FACILITY_REGISTER(engine::MeshCollider)
