/*
 * Turns a content path into a mesh through one registered loader, which tries primitive names,
 * then glTF by extension, then the JSON mesh format parsed here. The JSON parser reads positions
 * first, because the index, normal and uv checks all compare against the vertex count. The first
 * problem throws ContentError with the path and field, so a half-filled mesh is not returned.
 */
#include "engine/render/MeshLoader.h"

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/ContentJson.h"
#include "engine/Mesh.h"
#include "engine/render/GltfMesh.h"

namespace engine {

namespace {

// Mesh files have bounds on what they may ask for, so a broken file cannot exhaust memory.
constexpr size_t kMaxMeshVertices = 1u << 20;

template <int N>
glm::vec<N, float> ReadVec(const nlohmann::json& v, const std::string& where) {
    glm::vec<N, float> out(0.0f);
    // The length must match exactly: a position with two or four numbers is refused, not padded or
    // cut.
    if (!v.is_array() || v.size() != N)
        throw ContentError(where + ": expected " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!v[i].is_number()) throw ContentError(where + ": expected numbers");
        out[i] = v[i].get<float>();
    }
    return out;
}

std::shared_ptr<Mesh> ParseMeshFile(const std::string& text, const std::string& path) {
    const nlohmann::json doc = ParseContentJson(text, path);
    if (!doc.is_object() || !doc.contains("vertices") || !doc.contains("triangles") ||
        !doc["vertices"].is_array() || !doc["triangles"].is_array())
        throw ContentError(path + ": a mesh needs \"vertices\" and \"triangles\" arrays");
    auto mesh = std::make_shared<Mesh>();
    mesh->name = path;
    const auto& vertices = doc["vertices"];
    if (vertices.size() > kMaxMeshVertices)
        throw ContentError(path + ": more than " + std::to_string(kMaxMeshVertices) + " vertices");
    for (size_t i = 0; i < vertices.size(); ++i)
        mesh->vertices.push_back(
            ReadVec<3>(vertices[i], path + ": vertices[" + std::to_string(i) + "]"));
    const auto& triangles = doc["triangles"];
    // The limit is 6 * 2^20 = 6291456 indices, or 2097152 triangles. An empty array passes, since
    // 0 is a multiple of three.
    if (triangles.size() % 3 != 0 || triangles.size() > kMaxMeshVertices * 6)
        throw ContentError(path + ": \"triangles\" must hold three indices per triangle");
    for (size_t i = 0; i < triangles.size(); ++i) {
        const auto& index = triangles[i];
        // The unsigned test refuses negatives and fractions, and comparing as 64 bits before
        // narrowing keeps a huge index from wrapping round to a valid one. With 3 vertices, 2
        // passes and 3 throws.
        if (!index.is_number_unsigned() || index.get<uint64_t>() >= mesh->vertices.size())
            throw ContentError(path + ": triangles[" + std::to_string(i) +
                               "] is not a vertex index");
        mesh->triangles.push_back(index.get<uint32_t>());
    }
    if (doc.contains("normals")) {
        const auto& normals = doc["normals"];
        if (!normals.is_array() || normals.size() != mesh->vertices.size())
            throw ContentError(path + ": \"normals\" must hold one normal per vertex");
        for (size_t i = 0; i < normals.size(); ++i)
            mesh->normals.push_back(
                ReadVec<3>(normals[i], path + ": normals[" + std::to_string(i) + "]"));
    } else {
        // Needs the positions and triangles already in place, so it must stay after both loops.
        mesh->RecalculateNormals();
    }
    if (doc.contains("uv")) {
        const auto& uv = doc["uv"];
        if (!uv.is_array() || uv.size() != mesh->vertices.size())
            throw ContentError(path + ": \"uv\" must hold one pair per vertex");
        for (size_t i = 0; i < uv.size(); ++i)
            mesh->uv.push_back(ReadVec<2>(uv[i], path + ": uv[" + std::to_string(i) + "]"));
    }
    return mesh;
}

}  // namespace

void RegisterMeshLoader() {
    AssetLoaders::Instance().RegisterLoader<Mesh>(
        [](const std::filesystem::path& file, const std::string& path) -> std::shared_ptr<Mesh> {
            // Tested on the content path before the file is touched, so a primitive's name wins
            // over a mesh file. Each call builds a separate mesh.
            if (const auto primitive = PrimitiveFromName(path))
                return std::make_shared<Mesh>(MakePrimitiveMesh(*primitive));
            // The comparison is case-sensitive; other extensions fall through to the JSON reader.
            if (file.extension() == ".gltf" || file.extension() == ".glb")
                return LoadGltfMeshFile(file.string(), path);
            return ParseMeshFile(ReadContentFile(file, path), path);
        });
}

}  // namespace engine
