// glTF meshes: a small file read into the runtime's space, and broken or hostile files refused
// with the file and the field named, before anything is allocated for them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/ContentError.h"
#include "engine/render/GltfMesh.h"

namespace engine {
namespace {

using nlohmann::json;

// One triangle facing +Z (counter-clockwise seen from +Z, as glTF wants), moved up by its node
// and coloured by its material; 3 positions, 3 normals, then 3 uint16 indices.
struct Fixture {
    json doc;
    std::vector<uint8_t> bin;

    Fixture() {
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        const uint16_t indices[] = {0, 1, 2};
        bin.resize(sizeof positions + sizeof normals + sizeof indices);
        std::memcpy(bin.data(), positions, sizeof positions);
        std::memcpy(bin.data() + 36, normals, sizeof normals);
        std::memcpy(bin.data() + 72, indices, sizeof indices);
        doc = json::parse(R"({
          "asset": {"version": "2.0"},
          "scene": 0,
          "scenes": [{"nodes": [0]}],
          "nodes": [{"children": [1]}, {"mesh": 0, "translation": [0, 2, 0]}],
          "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 1]}}],
          "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2,
                                      "material": 0}]}],
          "buffers": [{"uri": "t.bin", "byteLength": 78}],
          "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 72},
                          {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
          "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]
        })");
    }

    Mesh Read(const GltfLimits& limits = {}) const {
        const std::vector<uint8_t> bytes = bin;
        return ReadGltfMesh(
            doc.dump(), "meshes/T.gltf", [bytes](const std::string&, size_t) { return bytes; },
            limits);
    }
};

TEST(GltfMesh, ReadsATriangleIntoTheLeftHandedWorld) {
    const Mesh mesh = Fixture().Read();
    ASSERT_TRUE(mesh.IsValid());
    ASSERT_EQ(mesh.vertices.size(), 3u);
    // Mirrored along X, moved up by the node.
    EXPECT_EQ(mesh.vertices[1], glm::vec3(-1, 2, 0));
    EXPECT_EQ(mesh.vertices[2], glm::vec3(0, 3, 0));
    EXPECT_EQ(mesh.normals[0], glm::vec3(0, 0, 1));
    EXPECT_EQ(mesh.colors[0], glm::vec4(1, 0.5f, 0.25f, 1));
    // Still a front face seen from +Z: clockwise in the runtime's winding.
    const glm::vec3 a = mesh.vertices[mesh.triangles[0]], b = mesh.vertices[mesh.triangles[1]],
                    c = mesh.vertices[mesh.triangles[2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), mesh.normals[0]), 0);
    EXPECT_TRUE(mesh.uv2.empty());
}

TEST(GltfMesh, BrokenFilesAreRefusedNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> breakIt;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"version", [](Fixture& f) { f.doc["asset"]["version"] = "1.0"; }, "asset.version"},
        {"accessor past its view", [](Fixture& f) { f.doc["accessors"][1]["byteOffset"] = 40; },
         "accessors[1]: reaches past its buffer view"},
        {"view past its buffer", [](Fixture& f) { f.doc["bufferViews"][1]["byteLength"] = 600; },
         "bufferViews[1]: reaches past its buffer"},
        {"short buffer", [](Fixture& f) { f.bin.resize(50); },
         "buffers[0]: holds 50 bytes of the 78"},
        {"huge count", [](Fixture& f) { f.doc["accessors"][0]["count"] = 4000000000u; },
         "accessors[0].count"},
        {"index beyond the vertices", [](Fixture& f) { f.bin[74] = 9; },
         "primitives[0].indices: names a vertex"},
        {"node cycle", [](Fixture& f) { f.doc["nodes"][1]["children"] = {0}; },
         "nodes[0]: is its own ancestor"},
        {"node out of range", [](Fixture& f) { f.doc["nodes"][0]["children"] = {7}; },
         "nodes[0].children"},
        {"not a number",
         [](Fixture& f) {
             f.doc["nodes"][1]["translation"] = {0, "up", 0};
         },
         "nodes[1].translation"},
        {"not finite",
         [](Fixture& f) {
             const float infinity = std::numeric_limits<float>::infinity();
             std::memcpy(f.bin.data() + 4, &infinity, 4);
         },
         "accessors[0]: holds a number that is not finite"},
        {"sparse", [](Fixture& f) { f.doc["accessors"][0]["sparse"] = json::object(); }, "sparse"},
        {"stride inside an element", [](Fixture& f) { f.doc["bufferViews"][0]["byteStride"] = 4; },
         "bufferViews[0].byteStride"},
        {"wrong type", [](Fixture& f) { f.doc["accessors"][0]["type"] = "VEC2"; },
         "accessors[0].type"},
        {"embedded buffer", [](Fixture& f) { f.doc["buffers"][0].erase("uri"); }, "buffers[0].uri"},
    };
    for (const Case& c : cases) {
        Fixture fixture;
        c.breakIt(fixture);
        try {
            fixture.Read();
            ADD_FAILURE() << c.name << ": read";
        } catch (const ContentError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("meshes/T.gltf: "), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(GltfMesh, LimitsHoldForTheFlattenedTree) {
    // The same mesh under many nodes: each copy counts against the vertex limit.
    Fixture fixture;
    json& nodes = fixture.doc["nodes"];
    for (int i = 0; i < 10; ++i) nodes[0]["children"].push_back(1);
    GltfLimits limits;
    limits.maxVertices = 33;
    EXPECT_EQ(fixture.Read(limits).vertices.size(), 33u);
    limits.maxVertices = 32;
    EXPECT_THROW(fixture.Read(limits), ContentError);
    limits = {};
    limits.maxNodeDepth = 1;
    EXPECT_THROW(fixture.Read(limits), ContentError);
    limits = {};
    limits.maxBufferBytes = 77;
    EXPECT_THROW(fixture.Read(limits), ContentError);
}

TEST(GltfMesh, BuffersAreOnlyReadFromBesideTheFile) {
    // A folder of this run's own: other test runs may share the machine.
    const auto folder =
        std::filesystem::temp_directory_path() / ("gltf-buffers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Fixture fixture;
    std::ofstream(folder / "t.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(fixture.bin.data()),
               static_cast<std::streamsize>(fixture.bin.size()));
    for (const char* uri : {"t.bin", "../gltf-buffers/t.bin", "/etc/passwd", "file:t.bin"}) {
        fixture.doc["buffers"][0]["uri"] = uri;
        std::ofstream(folder / "t.gltf") << fixture.doc.dump();
        if (std::string(uri) == "t.bin") {
            EXPECT_EQ(
                LoadGltfMeshFile((folder / "t.gltf").string(), "meshes/T.gltf")->vertices.size(),
                3u);
            continue;
        }
        try {
            LoadGltfMeshFile((folder / "t.gltf").string(), "meshes/T.gltf");
            ADD_FAILURE() << uri << " was read";
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find("is not a plain file name"), std::string::npos)
                << error.what();
        }
    }
    std::filesystem::remove_all(folder);
}

// The shipped models: each reads, draws (indices and normals in order), is lit from outside
// (normals away from the model's centre on the whole) and has the size of what it stands for.
TEST(GltfMesh, TheShippedModelsRead) {
    const std::filesystem::path folder = std::filesystem::path(FACILITY_CONTENT) / "meshes";
    int models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".gltf") continue;
        ++models;
        const std::string name = entry.path().filename().string();
        const auto mesh = LoadGltfMeshFile(entry.path().string(), "meshes/" + name);
        ASSERT_TRUE(mesh->IsValid()) << name;
        ASSERT_FALSE(mesh->triangles.empty()) << name;
        const glm::vec3 size = mesh->BoundsMax() - mesh->BoundsMin();
        EXPECT_LT(std::max({size.x, size.y, size.z}), 2.5f) << name;
        EXPECT_GT(std::max({size.x, size.y, size.z}), 0.05f) << name;
        const glm::vec3 centre = (mesh->BoundsMax() + mesh->BoundsMin()) * 0.5f;
        float outward = 0;
        for (size_t t = 0; t < mesh->triangles.size(); t += 3) {
            const glm::vec3 a = mesh->vertices[mesh->triangles[t]],
                            b = mesh->vertices[mesh->triangles[t + 1]],
                            c = mesh->vertices[mesh->triangles[t + 2]];
            const glm::vec3 face = glm::cross(b - a, c - a);
            outward += glm::dot(face, (a + b + c) / 3.0f - centre);
            EXPECT_GE(glm::dot(face, mesh->normals[mesh->triangles[t]]), -1e-6f)
                << name << ": triangle " << t / 3 << " winds against its normal";
        }
        EXPECT_GT(outward, 0) << name;
    }
    EXPECT_GE(models, 16);
}

}  // namespace
}  // namespace engine
