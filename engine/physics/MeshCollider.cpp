#include "engine/physics/MeshCollider.h"

#include "engine/Register.h"
#include "engine/render/MeshFilter.h"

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
    if (!cached || cachedMesh != mesh || cachedRevision != mesh->Revision() ||
        cachedScale != scale) {
        auto soup = std::make_shared<TriangleSoup>();
        soup->vertices.reserve(mesh->vertices.size());
        for (const glm::vec3& v : mesh->vertices) soup->vertices.push_back(v * scale);
        soup->indices = mesh->triangles;
        // A mirrored scale turns the faces inside out; keep them facing outwards.
        if (scale.x * scale.y * scale.z < 0)
            for (size_t i = 0; i + 2 < soup->indices.size(); i += 3)
                std::swap(soup->indices[i + 1], soup->indices[i + 2]);
        cached = std::move(soup);
        cachedMesh = mesh;
        cachedRevision = mesh->Revision();
        cachedScale = scale;
    }
    shape.mesh = cached;
    return shape.IsValid();
}

std::string MeshCollider::DescribeSize() const {
    const Mesh* mesh = UsedMesh();
    if (!mesh) return "no mesh";
    return std::to_string(mesh->triangles.size() / 3) + " triangles";
}

}  // namespace engine

FACILITY_REGISTER(engine::MeshCollider)
