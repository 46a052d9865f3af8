#include "engine/render/GltfMesh.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/ContentError.h"
#include "engine/ContentJson.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr int kFloat = 5126;
constexpr int kUnsignedByte = 5121;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kTriangles = 4;

int ComponentBytes(int type) {
    switch (type) {
        case kUnsignedByte:
            return 1;
        case kUnsignedShort:
            return 2;
        case kUnsignedInt:
        case kFloat:
            return 4;
        default:
            return 0;
    }
}

int ComponentsOf(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 0;
}

// One file being read: its document, its buffers once fetched, and where errors point.
class GltfFile {
public:
    GltfFile(const std::string& text, std::string path, const GltfBufferReader& reader,
             const GltfLimits& limits)
        : path(std::move(path)), reader(reader), limits(limits) {
        doc = ParseContentJson(text, this->path);
        if (!doc.is_object()) Fail("", "is not a glTF document");
        const json& asset = doc.value("asset", json());
        if (!asset.is_object() || !asset.value("version", json()).is_string() ||
            asset["version"].get<std::string>().rfind("2.", 0) != 0)
            Fail("asset.version", "is not 2.x");
    }

    Mesh Flatten() {
        Mesh mesh;
        mesh.name = path;
        std::vector<size_t> roots;
        const json& scenes = Array("scenes");
        if (!scenes.empty()) {
            const size_t scene =
                doc.contains("scene") ? Index(doc["scene"], "scene", scenes.size()) : 0;
            const json& nodes =
                Member(scenes[scene], "nodes", "scenes[" + std::to_string(scene) + "]");
            for (size_t i = 0; i < nodes.size(); ++i)
                roots.push_back(Index(nodes[i], "scenes[" + std::to_string(scene) + "].nodes",
                                      Array("nodes").size()));
        } else {
            for (size_t i = 0; i < Array("nodes").size(); ++i) roots.push_back(i);
        }
        std::vector<bool> onPath(Array("nodes").size(), false);
        for (const size_t root : roots) AddNode(mesh, root, glm::mat4(1.0f), 0, onPath);
        return mesh;
    }

private:
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw ContentError(path + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    const json& Array(const char* name) const {
        static const json empty = json::array();
        if (!doc.contains(name)) return empty;
        if (!doc[name].is_array()) Fail(name, "is not an array");
        return doc[name];
    }

    const json& Member(const json& object, const char* name, const std::string& where) const {
        if (!object.is_object() || !object.contains(name) || !object[name].is_array())
            Fail(where + "." + name, "is missing or not an array");
        return object[name];
    }

    size_t Index(const json& value, const std::string& where, size_t size) const {
        if (!value.is_number_unsigned() || value.get<uint64_t>() >= size)
            Fail(where, "is not an index below " + std::to_string(size));
        return value.get<size_t>();
    }

    uint64_t Unsigned(const json& object, const char* name, uint64_t fallback,
                      const std::string& where) const {
        if (!object.contains(name)) return fallback;
        if (!object[name].is_number_unsigned()) Fail(where + "." + name, "is not a whole number");
        return object[name].get<uint64_t>();
    }

    const std::vector<uint8_t>& Buffer(size_t index) {
        if (auto it = buffers.find(index); it != buffers.end()) return it->second;
        const std::string where = "buffers[" + std::to_string(index) + "]";
        const json& buffer = Array("buffers")[index];
        if (!buffer.is_object() || !buffer.value("uri", json()).is_string())
            Fail(where + ".uri", "is missing (embedded buffers are not read)");
        const uint64_t length = Unsigned(buffer, "byteLength", 0, where);
        if (length > limits.maxBufferBytes)
            Fail(where, std::to_string(length) + " bytes is over the limit of " +
                            std::to_string(limits.maxBufferBytes));
        // A file may be padded past its declared length; only that much is kept.
        std::vector<uint8_t> bytes =
            reader(buffer["uri"].get<std::string>(), limits.maxBufferBytes);
        if (bytes.size() < length)
            Fail(where, "holds " + std::to_string(bytes.size()) + " bytes of the " +
                            std::to_string(length) + " it declares");
        bytes.resize(static_cast<size_t>(length));
        return buffers.emplace(index, std::move(bytes)).first->second;
    }

    // The accessor's elements as floats (normalised integers to 0..1), `components` per element.
    std::vector<float> Read(const json& accessorIndex, const std::string& where, int components,
                            size_t maxCount) {
        const size_t a = Index(accessorIndex, where, Array("accessors").size());
        const std::string at = "accessors[" + std::to_string(a) + "]";
        const json& accessor = Array("accessors")[a];
        if (!accessor.is_object()) Fail(at, "is not an object");
        if (accessor.contains("sparse")) Fail(at, "sparse accessors are not read");
        if (!accessor.contains("bufferView")) Fail(at + ".bufferView", "is missing");
        const int type = static_cast<int>(Unsigned(accessor, "componentType", 0, at));
        const int bytes = ComponentBytes(type);
        if (!bytes) Fail(at + ".componentType", "is not a known component type");
        if (!accessor.value("type", json()).is_string() ||
            ComponentsOf(accessor["type"].get<std::string>()) != components)
            Fail(at + ".type", "is not the " + std::to_string(components) + "-component type " +
                                   where + " needs");
        const uint64_t count = Unsigned(accessor, "count", 0, at);
        if (count > maxCount)
            Fail(at + ".count",
                 std::to_string(count) + " is over the limit of " + std::to_string(maxCount));
        const bool normalized = accessor.value("normalized", false);
        if (type != kFloat && type != kUnsignedInt && !normalized && components > 1)
            Fail(at, "integer vectors must be normalised");

        const size_t v =
            Index(accessor["bufferView"], at + ".bufferView", Array("bufferViews").size());
        const std::string viewAt = "bufferViews[" + std::to_string(v) + "]";
        const json& view = Array("bufferViews")[v];
        if (!view.is_object()) Fail(viewAt, "is not an object");
        const size_t b =
            Index(view.value("buffer", json()), viewAt + ".buffer", Array("buffers").size());
        const std::vector<uint8_t>& buffer = Buffer(b);
        const uint64_t viewOffset = Unsigned(view, "byteOffset", 0, viewAt);
        const uint64_t viewLength = Unsigned(view, "byteLength", 0, viewAt);
        if (viewOffset > buffer.size() || viewLength > buffer.size() - viewOffset)
            Fail(viewAt, "reaches past its buffer");
        const uint64_t element = static_cast<uint64_t>(bytes) * components;
        const uint64_t stride = Unsigned(view, "byteStride", element, viewAt);
        if (stride < element || stride > 252)
            Fail(viewAt + ".byteStride", "does not fit the elements");
        const uint64_t offset = Unsigned(accessor, "byteOffset", 0, at);
        // count and stride are bounded above, so none of this overflows.
        if (count > 0 &&
            (offset > viewLength || (count - 1) * stride + element > viewLength - offset))
            Fail(at, "reaches past its buffer view");

        std::vector<float> out;
        out.reserve(static_cast<size_t>(count) * components);
        const uint8_t* base = buffer.data() + viewOffset + offset;
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* p = base + i * stride;
            for (int c = 0; c < components; ++c, p += bytes) {
                float value = 0;
                if (type == kFloat) {
                    std::memcpy(&value, p, 4);
                    if (!std::isfinite(value)) Fail(at, "holds a number that is not finite");
                } else if (type == kUnsignedByte) {
                    value = normalized ? static_cast<float>(*p) / 255.0f : *p;
                } else if (type == kUnsignedShort) {
                    uint16_t s;
                    std::memcpy(&s, p, 2);
                    value = normalized ? static_cast<float>(s) / 65535.0f : s;
                } else {
                    uint32_t u;
                    std::memcpy(&u, p, 4);
                    value = static_cast<float>(u);
                    if (u > (1u << 24)) Fail(at, "holds an index beyond any mesh");
                }
                out.push_back(value);
            }
        }
        return out;
    }

    static glm::mat4 LocalTransform(const json& node) {
        if (node.contains("matrix"))
            return glm::make_mat4(node["matrix"].get<std::vector<float>>().data());
        glm::mat4 m(1.0f);
        if (node.contains("translation")) {
            const auto t = node["translation"].get<std::vector<float>>();
            m = glm::translate(m, glm::vec3(t[0], t[1], t[2]));
        }
        if (node.contains("rotation")) {
            const auto r = node["rotation"].get<std::vector<float>>();
            m *= glm::mat4_cast(glm::normalize(glm::quat(r[3], r[0], r[1], r[2])));
        }
        if (node.contains("scale")) {
            const auto s = node["scale"].get<std::vector<float>>();
            m = glm::scale(m, glm::vec3(s[0], s[1], s[2]));
        }
        return m;
    }

    void CheckNumbers(const json& node, const char* name, size_t size,
                      const std::string& where) const {
        if (!node.contains(name)) return;
        const json& v = node[name];
        if (!v.is_array() || v.size() != size)
            Fail(where + "." + name, "needs " + std::to_string(size) + " numbers");
        for (const json& x : v)
            if (!x.is_number() || !std::isfinite(x.get<double>()))
                Fail(where + "." + name, "needs " + std::to_string(size) + " numbers");
    }

    void AddNode(Mesh& mesh, size_t index, const glm::mat4& parent, int depth,
                 std::vector<bool>& onPath) {
        const std::string where = "nodes[" + std::to_string(index) + "]";
        if (onPath[index]) Fail(where, "is its own ancestor");
        if (depth >= limits.maxNodeDepth)
            Fail(where, "lies deeper than " + std::to_string(limits.maxNodeDepth) + " nodes");
        const json& node = Array("nodes")[index];
        if (!node.is_object()) Fail(where, "is not an object");
        CheckNumbers(node, "matrix", 16, where);
        CheckNumbers(node, "translation", 3, where);
        CheckNumbers(node, "rotation", 4, where);
        CheckNumbers(node, "scale", 3, where);
        const glm::mat4 transform = parent * LocalTransform(node);
        if (node.contains("mesh"))
            AddMesh(mesh, Index(node["mesh"], where + ".mesh", Array("meshes").size()), transform);
        if (!node.contains("children")) return;
        onPath[index] = true;
        const json& children = Member(node, "children", where);
        for (const json& child : children)
            AddNode(mesh, Index(child, where + ".children", Array("nodes").size()), transform,
                    depth + 1, onPath);
        onPath[index] = false;
    }

    glm::vec4 BaseColor(const json& primitive, const std::string& where) const {
        if (!primitive.contains("material")) return glm::vec4(1.0f);
        const size_t m =
            Index(primitive["material"], where + ".material", Array("materials").size());
        const json& material = Array("materials")[m];
        const json pbr = material.is_object()
                             ? material.value("pbrMetallicRoughness", json::object())
                             : json::object();
        const std::string at = "materials[" + std::to_string(m) + "].pbrMetallicRoughness";
        if (!pbr.is_object() || !pbr.contains("baseColorFactor")) return glm::vec4(1.0f);
        CheckNumbers(pbr, "baseColorFactor", 4, at);
        const auto c = pbr["baseColorFactor"].get<std::vector<float>>();
        return {c[0], c[1], c[2], c[3]};
    }

    void AddMesh(Mesh& mesh, size_t index, const glm::mat4& transform) {
        const std::string where = "meshes[" + std::to_string(index) + "]";
        const json& primitives = Member(Array("meshes")[index], "primitives", where);
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
        // The mirror into the runtime's space turns the winding over, and so does a node
        // transform that mirrors: two mirrors keep it.
        const bool flip = glm::determinant(glm::mat3(transform)) >= 0;
        for (size_t p = 0; p < primitives.size(); ++p) {
            const std::string at = where + ".primitives[" + std::to_string(p) + "]";
            const json& primitive = primitives[p];
            if (!primitive.is_object() || !primitive.value("attributes", json()).is_object())
                Fail(at + ".attributes", "is missing");
            if (Unsigned(primitive, "mode", kTriangles, at) != kTriangles) continue;
            const json& attributes = primitive["attributes"];
            if (!attributes.contains("POSITION")) Fail(at + ".attributes.POSITION", "is missing");
            const size_t room = limits.maxVertices - mesh.vertices.size();
            const std::vector<float> positions =
                Read(attributes["POSITION"], at + ".POSITION", 3, room);
            const size_t count = positions.size() / 3;
            auto perVertex = [&](const char* name, int components) {
                if (!attributes.contains(name)) return std::vector<float>();
                std::vector<float> values =
                    Read(attributes[name], at + "." + name, components, count);
                if (values.size() != count * components)
                    Fail(at + "." + name, "does not hold one value per vertex");
                return values;
            };
            const std::vector<float> normals = perVertex("NORMAL", 3);
            const std::vector<float> uv0 = perVertex("TEXCOORD_0", 2);
            const std::vector<float> uv1 = perVertex("TEXCOORD_1", 2);
            const std::vector<float> colors = perVertex("COLOR_0", 4);
            std::vector<uint32_t> indices;
            if (primitive.contains("indices")) {
                const std::vector<float> read = Read(primitive["indices"], at + ".indices", 1,
                                                     limits.maxIndices - mesh.triangles.size());
                for (const float i : read) {
                    if (i >= static_cast<float>(count))
                        Fail(at + ".indices", "names a vertex it does not have");
                    indices.push_back(static_cast<uint32_t>(i));
                }
            } else {
                for (size_t i = 0; i < count; ++i) indices.push_back(static_cast<uint32_t>(i));
            }
            if (indices.size() % 3 != 0) Fail(at + ".indices", "is not whole triangles");
            if (indices.size() > limits.maxIndices - mesh.triangles.size())
                Fail(at, "has more triangles than a mesh may");

            const auto base = static_cast<uint32_t>(mesh.vertices.size());
            const glm::vec4 color = BaseColor(primitive, at);
            for (size_t i = 0; i < count; ++i) {
                glm::vec3 position = transform * glm::vec4(positions[i * 3], positions[i * 3 + 1],
                                                           positions[i * 3 + 2], 1);
                position.x = -position.x;
                mesh.vertices.push_back(position);
                if (!normals.empty()) {
                    glm::vec3 n = normalMatrix *
                                  glm::vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
                    n.x = -n.x;
                    mesh.normals.push_back(glm::length(n) > 0 ? glm::normalize(n)
                                                              : glm::vec3(0, 1, 0));
                }
                mesh.uv.push_back(uv0.empty() ? glm::vec2(0)
                                              : glm::vec2(uv0[i * 2], uv0[i * 2 + 1]));
                mesh.uv2.push_back(uv1.empty() ? glm::vec2(0)
                                               : glm::vec2(uv1[i * 2], uv1[i * 2 + 1]));
                glm::vec4 c = color;
                if (!colors.empty())
                    c *= glm::vec4(colors[i * 4], colors[i * 4 + 1], colors[i * 4 + 2],
                                   colors[i * 4 + 3]);
                mesh.colors.push_back(c);
            }
            if (normals.empty()) missingNormals = true;
            // (b - a) x (c - a) along the outward normal, as Mesh keeps them.
            for (size_t t = 0; t < indices.size(); t += 3) {
                mesh.triangles.push_back(base + indices[t]);
                mesh.triangles.push_back(base + indices[t + (flip ? 2 : 1)]);
                mesh.triangles.push_back(base + indices[t + (flip ? 1 : 2)]);
            }
        }
    }

public:
    bool missingNormals = false;

private:
    std::string path;
    const GltfBufferReader& reader;
    const GltfLimits& limits;
    json doc;
    std::unordered_map<size_t, std::vector<uint8_t>> buffers;
};

}  // namespace

Mesh ReadGltfMesh(const std::string& text, const std::string& path, const GltfBufferReader& buffers,
                  const GltfLimits& limits) {
    GltfFile file(text, path, buffers, limits);
    Mesh mesh = file.Flatten();
    if (file.missingNormals || mesh.normals.size() != mesh.vertices.size())
        mesh.RecalculateNormals();
    if (mesh.uv2 == std::vector<glm::vec2>(mesh.uv2.size(), glm::vec2(0))) mesh.uv2.clear();
    mesh.MarkChanged();
    return mesh;
}

std::shared_ptr<Mesh> LoadGltfMeshFile(const std::string& file, const std::string& path,
                                       const GltfLimits& limits) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    auto readFile = [&](const std::filesystem::path& name, size_t maxBytes,
                        const std::string& what) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(name, error))
            throw ContentError(path + ": " + what + " is not a file");
        const auto size = std::filesystem::file_size(name, error);
        if (error || size > maxBytes)
            throw ContentError(path + ": " + what + " is larger than " + std::to_string(maxBytes) +
                               " bytes");
        std::ifstream in(name, std::ios::binary);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
            throw ContentError(path + ": " + what + " cannot be read");
        return bytes;
    };
    const std::vector<uint8_t> text = readFile(file, limits.maxBufferBytes, "the file");
    const GltfBufferReader buffers = [&](const std::string& uri, size_t maxBytes) {
        const std::filesystem::path relative(uri);
        if (uri.empty() || relative.is_absolute() || uri.find("..") != std::string::npos ||
            uri.find(':') != std::string::npos || uri.find('\\') != std::string::npos)
            throw ContentError(path + ": buffer \"" + uri +
                               "\" is not a plain file name beside the mesh");
        return readFile(folder / relative, maxBytes, "buffer \"" + uri + "\"");
    };
    return std::make_shared<Mesh>(
        ReadGltfMesh(std::string(text.begin(), text.end()), path, buffers, limits));
}

}  // namespace engine
