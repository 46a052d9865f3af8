#include "engine/platform/GpuCache.h"

#include <epoxy/gl.h>
#include <vector>

#include "engine/Log.h"
#include "engine/platform/Bitmap.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

unsigned MakeTexture(const Bitmap& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

GpuCache::GpuCache() {
    white = MakeTexture(Bitmap::Filled(1, 1, 255, 255, 255, 255));
}

GpuCache::~GpuCache() {
    if (abandoned) return;
    for (auto& [key, entry] : meshes) Free(entry);
    for (auto& [key, entry] : textures) glDeleteTextures(1, &entry.texture);
    glDeleteTextures(1, &white);
}

void GpuCache::Free(MeshEntry& entry) {
    if (entry.gpu.vao) glDeleteVertexArrays(1, &entry.gpu.vao);
    if (entry.gpu.buffers[0]) glDeleteBuffers(2, entry.gpu.buffers);
    entry.gpu = {};
}

void GpuCache::Upload(const Mesh& mesh, MeshEntry& entry) {
    Free(entry);
    entry.revision = mesh.Revision();
    entry.valid = mesh.IsValid();
    if (!entry.valid) {
        Log::Warning("mesh \"" + mesh.name +
                     "\" is not drawable (indices or normals do not match its vertices)");
        return;
    }
    // Interleaved position, normal, uv.
    std::vector<float> data;
    data.reserve(mesh.vertices.size() * 8);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec2 uv = mesh.uv.empty() ? glm::vec2(0) : mesh.uv[i];
        data.insert(data.end(),
                    {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, mesh.normals[i].x,
                     mesh.normals[i].y, mesh.normals[i].z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &entry.gpu.vao);
    glBindVertexArray(entry.gpu.vao);
    glGenBuffers(2, entry.gpu.buffers);
    glBindBuffer(GL_ARRAY_BUFFER, entry.gpu.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.gpu.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(uint32_t)),
                 mesh.triangles.data(), GL_STATIC_DRAW);
    constexpr GLsizei kStride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    entry.gpu.indexCount = static_cast<int>(mesh.triangles.size());
    entry.gpu.bounds = MeshBounds(mesh);
}

const GpuCache::GpuMesh* GpuCache::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto [it, added] = meshes.try_emplace(mesh.get());
    MeshEntry& entry = it->second;
    // A stale entry (its mesh died and a new one took the address) is remade too.
    if (added || entry.source.expired() || entry.revision != mesh->Revision()) {
        entry.source = mesh;
        Upload(*mesh, entry);
    }
    return entry.valid ? &entry.gpu : nullptr;
}

unsigned GpuCache::TextureFor(const std::shared_ptr<const Bitmap>& image) {
    if (!image || image->empty()) return white;
    auto [it, added] = textures.try_emplace(image.get());
    TextureEntry& entry = it->second;
    if (added || entry.source.expired()) {
        if (entry.texture) glDeleteTextures(1, &entry.texture);
        entry.source = image;
        entry.texture = MakeTexture(*image);
    }
    return entry.texture;
}

void GpuCache::Collect() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            Free(it->second);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuCache::Abandon() {
    meshes.clear();
    textures.clear();
    abandoned = true;
}

}  // namespace engine
