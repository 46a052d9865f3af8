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

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/Log.h"
#include "engine/render/GltfMesh.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

using nlohmann::json;

// A 2 x 1 PNG: a red pixel, then a blue one.
constexpr uint8_t kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                            0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                            0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
                            0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                            0x42, 0xff, 0x01, 0x0f, 0xf9, 0x03, 0xfd, 0x98, 0x79, 0xd7, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// The header of a PNG of 100000 x 100000 pixels, with nothing after it.
constexpr uint8_t kHugePng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
                                0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x01, 0x86, 0xa0, 0x00, 0x01,
                                0x86, 0xa0, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa8, 0x52, 0x0b, 0xc8};

// Packs three bytes into 24 bits and writes them as four digits of six bits each. At the end
// missing bytes count as zero and their digits become '=': the single byte 0xFF gives 63, 48 and
// two pads, "/w==".
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The conditions keep the last round from reading past the end when the length is not a
        // multiple of three.
        const uint32_t n = uint32_t{bytes[i]} << 16 |
                           (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Writes the lowest byte first whatever the machine's own order: 12 becomes 0c 00 00 00.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xff);
}

// A binary file of `text` and `bin`, each chunk padded to four bytes.
std::string Glb(std::string text, std::vector<uint8_t> bin) {
    while (text.size() % 4) text += ' ';
    while (bin.size() % 4) bin.push_back(0);
    std::string out = "glTF";
    Put32(out, 2);
    // The whole file: a 12-byte header, then 8 bytes of length and type before each chunk. Both
    // chunks must be padded before this, since the padded sizes are what is written. Spaces keep
    // the text valid JSON.
    Put32(out, static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    Put32(out, static_cast<uint32_t>(text.size()));
    // The chunk type, the letters JSON as they stand in the file, lowest byte first.
    Put32(out, 0x4E4F534A);
    out += text;
    Put32(out, static_cast<uint32_t>(bin.size()));
    // The letters BIN and a zero byte.
    Put32(out, 0x004E4942);
    out.append(bin.begin(), bin.end());
    return out;
}

// One triangle facing +Z (counter-clockwise seen from +Z, as glTF wants), moved up by its node
// and coloured by its material; 3 positions, 3 normals, 3 uint16 indices, then at byte 80 the
// 2 x 1 picture, which images[0] names and no material uses yet.
struct Fixture {
    // Tests change doc and bin freely before Read. The two are only tied together by the offsets
    // and lengths in doc, so a test that makes bin longer also has to raise byteLength.
    json doc;
    std::vector<uint8_t> bin;

    Fixture() {
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        const uint16_t indices[] = {0, 1, 2};
        // Positions and normals take 36 bytes each and the indices 6, which makes 78. Two bytes of
        // padding bring the picture to byte 80, and its 71 bytes end the buffer at 151.
        bin.resize(80);
        std::memcpy(bin.data(), positions, sizeof positions);
        std::memcpy(bin.data() + 36, normals, sizeof normals);
        std::memcpy(bin.data() + 72, indices, sizeof indices);
        bin.insert(bin.end(), std::begin(kPng), std::end(kPng));
        // Positions and normals share view 0, the normals starting at byte 36. Node 0 holds
        // nothing but node 1, which has the mesh and the move up by 2, so a reader that skips
        // child nodes finds no triangle.
        doc = json::parse(R"({
          "asset": {"version": "2.0"},
          "scene": 0,
          "scenes": [{"nodes": [0]}],
          "nodes": [{"children": [1]}, {"mesh": 0, "translation": [0, 2, 0]}],
          "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 1]}}],
          "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2,
                                      "material": 0}]}],
          "images": [{"bufferView": 2, "mimeType": "image/png"}],
          "textures": [{"source": 0}],
          "buffers": [{"uri": "t.bin", "byteLength": 151}],
          "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 72},
                          {"buffer": 0, "byteOffset": 72, "byteLength": 6},
                          {"buffer": 0, "byteOffset": 80, "byteLength": 71}],
          "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]
        })");
    }

    // A second primitive (the same triangle) with a material of its own that glows, and the
    // first material showing the picture.
    Fixture& TwoLooks() {
        // Texture 0 points at images[0], so this is what brings the picture into use.
        doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
        doc["materials"].push_back({{"emissiveFactor", {0.5, 0.25, 0}}});
        // Copied whole, so both primitives use the same accessors and differ only in their
        // material.
        json second = doc["meshes"][0]["primitives"][0];
        second["material"] = 1;
        doc["meshes"][0]["primitives"].push_back(second);
        // Returned so that a test can chain the call, or ignore the result.
        return *this;
    }

    // TEXCOORD_0 and TEXCOORD_1 on the triangle (accessors 3 and 4), the second set across the
    // picture's two pixels: vertex 0 on the red one, vertices 1 and 2 on the blue one.
    Fixture& TwoUvSets() {
        const float uv0[] = {0, 0, 1, 0, 0, 1};
        // 0.25 and 0.75 are the centres of the two pixels, (0 + 0.5) / 2 and (1 + 0.5) / 2, so
        // filtering there gives one pixel's pure colour and no blend.
        const float uv1[] = {0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 0.5f};
        // From 151 up to 152, the next multiple of four, so that the floats are aligned. Two sets
        // of 24 bytes follow and the buffer ends at 200.
        bin.resize(152);
        bin.insert(bin.end(), reinterpret_cast<const uint8_t*>(uv0),
                   reinterpret_cast<const uint8_t*>(uv0) + sizeof uv0);
        bin.insert(bin.end(), reinterpret_cast<const uint8_t*>(uv1),
                   reinterpret_cast<const uint8_t*>(uv1) + sizeof uv1);
        doc["buffers"][0]["byteLength"] = bin.size();
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 152}, {"byteLength", 48}});
        // Accessor 3 is the first half of the new view; accessor 4 below starts 24 bytes in.
        doc["accessors"].push_back(
            {{"bufferView", 3}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}});
        doc["accessors"].push_back({{"bufferView", 3},
                                    {"byteOffset", 24},
                                    {"componentType", 5126},
                                    {"count", 3},
                                    {"type", "VEC2"}});
        // Only the first primitive gets the uv sets. If TwoLooks runs first, the second primitive
        // stays without them.
        json& attributes = doc["meshes"][0]["primitives"][0]["attributes"];
        attributes["TEXCOORD_0"] = 3;
        attributes["TEXCOORD_1"] = 4;
        return *this;
    }

    // Turns doc into text at the time of the call, so changes made up to then count.
    Mesh Read(const GltfLimits& limits = {}) const { return Read(doc.dump(), limits); }
    // Takes the file's contents as they are, which may also be binary. The loader hands out bin
    // whatever name or size it is asked for, so the rules for file names are tested further down
    // with real files.
    Mesh Read(const std::string& file, const GltfLimits& limits = {}) const {
        const std::vector<uint8_t> bytes = bin;
        return ReadGltfMesh(
            file, "meshes/T.gltf", [bytes](const std::string&, size_t) { return bytes; }, limits);
    }
};

TEST(GltfMesh, ReadsATriangleIntoTheLeftHandedWorld) {
    const Mesh mesh = Fixture().Read();
    ASSERT_TRUE(mesh.IsValid());
    ASSERT_EQ(mesh.vertices.size(), 3u);
    // Mirrored along X, moved up by the node.
    EXPECT_EQ(mesh.vertices[1], glm::vec3(-1, 2, 0));
    // (0, 1, 0) raised by 2; the mirroring does not show at x 0.
    EXPECT_EQ(mesh.vertices[2], glm::vec3(0, 3, 0));
    EXPECT_EQ(mesh.normals[0], glm::vec3(0, 0, 1));
    EXPECT_EQ(mesh.colors[0], glm::vec4(1, 0.5f, 0.25f, 1));
    // Still a front face seen from +Z: clockwise in the runtime's winding.
    const glm::vec3 a = mesh.vertices[mesh.triangles[0]], b = mesh.vertices[mesh.triangles[1]],
                    c = mesh.vertices[mesh.triangles[2]];
    // Mirroring alone would turn the face round: (-1, 0, 0) x (0, 1, 0) points to -Z, against the
    // normal. The result is positive only because the reader also reverses the order of each
    // triangle's vertices.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), mesh.normals[0]), 0);
    EXPECT_TRUE(mesh.uv2.empty());
    EXPECT_TRUE(mesh.subMeshes.empty()) << "a model without pictures or glow is one plain run";
}

// The same two-material model as a .gltf beside its buffer, with the buffer in a data URI, and
// as a .glb holding it.
TEST(GltfMesh, MaterialsWithPicturesBecomeRunsInEveryContainer) {
    Fixture beside;
    beside.TwoLooks();
    // Copied after TwoLooks, so the three fixtures describe the same model and differ only in
    // where the buffer is kept.
    Fixture embedded = beside;
    embedded.doc["buffers"][0]["uri"] =
        "data:application/octet-stream;base64," + Base64(embedded.bin);
    Fixture binary = beside;
    // A buffer without a uri stands for the binary chunk of a .glb.
    binary.doc["buffers"][0].erase("uri");
    // The functions hold references to the three fixtures, which live until the end of the test.
    const std::vector<std::pair<const char*, std::function<Mesh()>>> files{
        {"beside", [&] { return beside.Read(); }},
        {"data uri", [&] { return embedded.Read(); }},
        {"glb", [&] { return binary.Read(Glb(binary.doc.dump(), binary.bin)); }},
    };
    for (const auto& [name, read] : files) {
        const Mesh mesh = read();
        ASSERT_TRUE(mesh.IsValid()) << name;
        // Has to stop the test here, as the next line takes references to both runs.
        ASSERT_EQ(mesh.subMeshes.size(), 2u) << name;
        const SubMesh &pictured = mesh.subMeshes[0], &glowing = mesh.subMeshes[1];
        // The runs follow each other in the index list without a gap: 0 to 2 and 3 to 5.
        EXPECT_EQ(pictured.firstIndex, 0u) << name;
        EXPECT_EQ(pictured.indexCount, 3u) << name;
        EXPECT_EQ(glowing.firstIndex, 3u) << name;
        EXPECT_EQ(glowing.indexCount, 3u) << name;
        ASSERT_TRUE(pictured.baseColorMap) << name;
        EXPECT_EQ(pictured.baseColorMap->width(), 2) << name;
        EXPECT_EQ(pictured.baseColorMap->Pixels()[0], 255) << name;  // red first
        // A pixel takes four bytes, so the second one starts at byte 4 and its blue is at 4 + 2.
        EXPECT_EQ(pictured.baseColorMap->Pixels()[6], 255) << name;  // then blue
        EXPECT_EQ(pictured.emission, glm::vec3(0)) << name;
        EXPECT_FALSE(glowing.baseColorMap) << name;
        EXPECT_EQ(glowing.emission, glm::vec3(0.5f, 0.25f, 0)) << name;
    }
}

TEST(GltfMesh, SparseAccessorsReplaceTheElementsTheyName) {
    Fixture fixture;
    // Vertex 2 moved to (0, 5, 0) by a sparse accessor over the positions; the normals have no
    // buffer view, so they are zeros but for vertex 1's, (1, 0, 0) taken from the positions.
    const float moved[] = {0, 5, 0};
    // One two-byte view serves both sparse accessors: byte 0 names vertex 2 for the positions,
    // byte 1 names vertex 1 for the normals.
    const uint8_t at[] = {2, 1};
    // This is 151: the new position fills bytes 151 to 162 and the index bytes follow at 163.
    const size_t offset = fixture.bin.size();
    fixture.bin.insert(fixture.bin.end(), reinterpret_cast<const uint8_t*>(moved),
                       reinterpret_cast<const uint8_t*>(moved) + sizeof moved);
    fixture.bin.insert(fixture.bin.end(), at, at + 2);
    fixture.doc["buffers"][0]["byteLength"] = fixture.bin.size();
    fixture.doc["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", sizeof moved}});
    fixture.doc["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", offset + sizeof moved}, {"byteLength", 2}});
    // Views 3 and 4 are the two just added, after the fixture's own 0 to 2.
    fixture.doc["accessors"][0]["sparse"] = {
        {"count", 1},
        {"indices", {{"bufferView", 4}, {"componentType", 5121}}},
        {"values", {{"bufferView", 3}}}};
    // Replaces the accessor whole, so its bufferView is gone. Byte 12 of view 0 is the position of
    // vertex 1, (1, 0, 0), borrowed here as a normal.
    fixture.doc["accessors"][1] = {
        {"componentType", 5126},
        {"count", 3},
        {"type", "VEC3"},
        {"sparse",
         {{"count", 1},
          {"indices", {{"bufferView", 4}, {"byteOffset", 1}, {"componentType", 5121}}},
          {"values", {{"bufferView", 0}, {"byteOffset", 12}}}}}};
    const Mesh mesh = fixture.Read();
    // The sparse value goes in before the node's move: 5 + 2 = 7.
    EXPECT_EQ(mesh.vertices[2], glm::vec3(0, 7, 0));
    // Not named by the sparse accessor, so it keeps the value from the buffer.
    EXPECT_EQ(mesh.vertices[1], glm::vec3(-1, 2, 0));
    EXPECT_EQ(mesh.normals[1], glm::vec3(-1, 0, 0));  // mirrored along X
    EXPECT_EQ(mesh.normals[0], glm::vec3(0, 1, 0));   // a zero normal reads as up
}

TEST(GltfMesh, BrokenFilesAreRefusedNamingTheField) {
    // A case damages one thing in a fresh fixture and gives the part of the message that must name
    // it. Most cases keep the rest of the file intact, so that another check does not speak up
    // first.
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
         "buffers[0]: holds 50 bytes of the 151"},
        {"huge count", [](Fixture& f) { f.doc["accessors"][0]["count"] = 4000000000u; },
         "accessors[0].count"},
        {"index beyond the vertices", [](Fixture& f) { f.bin[74] = 9; },
         "primitives[0].indices: names a vertex"},
        {"negative float index",
         [](Fixture& f) {
             // Reads the three indices as floats from the positions, whose first four bytes become
             // -1 below. Converting a negative float to an unsigned index is undefined, so the
             // reader has to check the value before it converts.
             f.doc["accessors"][2] = {
                 {"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "SCALAR"}};
             const float minusOne = -1;
             std::memcpy(f.bin.data(), &minusOne, 4);
         },
         "primitives[0].indices: names a vertex"},
        {"normalised index", [](Fixture& f) { f.doc["accessors"][2]["normalized"] = true; },
         "primitives[0].indices: names a vertex"},
        {"normalised not a boolean", [](Fixture& f) { f.doc["accessors"][0]["normalized"] = 1; },
         "accessors[0].normalized: is not true or false"},
        {"node cycle", [](Fixture& f) { f.doc["nodes"][1]["children"] = {0}; },
         "nodes[0]: is its own ancestor"},
        {"node out of range", [](Fixture& f) { f.doc["nodes"][0]["children"] = {7}; },
         "nodes[0].children"},
        {"not a number",
         [](Fixture& f) {
             // One string among two numbers: each element has to be checked, not just the first.
             f.doc["nodes"][1]["translation"] = {0, "up", 0};
         },
         "nodes[1].translation"},
        {"not finite",
         [](Fixture& f) {
             const float infinity = std::numeric_limits<float>::infinity();
             // Byte 4 is the y of vertex 0.
             std::memcpy(f.bin.data() + 4, &infinity, 4);
         },
         "accessors[0]: holds a number that is not finite"},
        {"sparse without count",
         [](Fixture& f) { f.doc["accessors"][0]["sparse"] = json::object(); },
         "accessors[0].sparse.count"},
        {"sparse indices not rising",
         [](Fixture& f) {
             // Two one-byte indices are read from view 1, which starts at byte 72 of the buffer.
             f.doc["accessors"][0]["sparse"] = {
                 {"count", 2},
                 {"indices", {{"bufferView", 1}, {"componentType", 5121}}},
                 {"values", {{"bufferView", 0}}}};
             // Equal indices do not rise either. These bytes are also the triangle's first index,
             // which becomes 257 and would be refused in its turn, so the sparse accessor has to
             // be checked first.
             f.bin[72] = 1;
             f.bin[73] = 1;
         },
         "accessors[0].sparse.indices: do not rise"},
        {"sparse index type",
         [](Fixture& f) {
             // 5126 is the float type, which cannot number elements.
             f.doc["accessors"][0]["sparse"] = {
                 {"count", 1},
                 {"indices", {{"bufferView", 1}, {"componentType", 5126}}},
                 {"values", {{"bufferView", 0}}}};
         },
         "accessors[0].sparse.indices.componentType"},
        {"sparse values past their view",
         [](Fixture& f) {
             // View 1 holds 6 bytes, and one position needs 12.
             f.doc["accessors"][0]["sparse"] = {
                 {"count", 1},
                 {"indices", {{"bufferView", 1}, {"componentType", 5121}}},
                 {"values", {{"bufferView", 1}}}};
         },
         "accessors[0].sparse.values: reaches past its buffer view"},
        {"data uri not base64",
         [](Fixture& f) { f.doc["buffers"][0]["uri"] = "data:application/octet-stream,abcd"; },
         "buffers[0].uri: is a data URI that is not base64"},
        {"base64 with a stray character",
         [](Fixture& f) {
             // The 204 digits would decode to 153 bytes, enough for the 151 asked for, so the '*'
             // is the only thing left to refuse.
             f.doc["buffers"][0]["uri"] =
                 "data:application/octet-stream;base64,AA*A" + std::string(200, 'A');
         },
         "buffers[0].uri: holds a character that is not base64"},
        {"base64 cut short",
         [](Fixture& f) {
             // Three digits without padding do not make up a group of four.
             f.doc["buffers"][0]["uri"] = "data:application/octet-stream;base64,AAA";
         },
         "buffers[0].uri: holds base64 whose length"},
        {"glb shorter than its header", [](Fixture& f) { f.doc = "glTF\2"; }, "glb header"},
        {"texture out of range",
         [](Fixture& f) {
             // The fixture has a single texture, number 0.
             f.doc["materials"][0]["normalTexture"] = {{"index", 3}};
         },
         "materials[0].normalTexture.index"},
        {"a third uv set",
         [](Fixture& f) {
             // Gives the primitive sets 0 and 1, so that the refusal is about set 2 and not about
             // a set that is missing.
             f.TwoUvSets();
             f.doc["materials"][0]["name"] = "Panel";
             f.doc["materials"][0]["occlusionTexture"] = {{"index", 0}, {"texCoord", 2}};
         },
         "materials[0].occlusionTexture.texCoord: 2 is not read, only uv sets 0 and 1 (material "
         "\"Panel\")"},
        {"second uv set the primitive lacks",
         [](Fixture& f) {
             // The plain fixture has no uv sets at all. The material is valid in itself, so the
             // fault is reported at the primitive that uses it.
             f.doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0},
                                                                                  {"texCoord", 1}};
         },
         "meshes[0].primitives[0].attributes.TEXCOORD_1: is missing"},
        {"sampler out of range",
         [](Fixture& f) {
             // There is no samplers list, so even 0 is out of range.
             f.doc["textures"][0]["sampler"] = 0;
             f.doc["materials"][0]["emissiveTexture"] = {{"index", 0}};
         },
         "textures[0].sampler: is not an index"},
        {"wrap mode",
         [](Fixture& f) {
             // The braces matter: a pair inside braces makes an object, and one more level makes
             // the list of one sampler that the reader expects.
             f.doc["samplers"] = {{{"wrapT", 1234}}};
             f.doc["textures"][0]["sampler"] = 0;
             f.doc["materials"][0]["emissiveTexture"] = {{"index", 0}};
         },
         "samplers[0].wrapT: 1234 is not a wrap mode"},
        {"minification filter",
         [](Fixture& f) {
             // 9987 blends between mip levels, which only minification can do, so it is refused
             // for magFilter although it is a known filter. The valid minFilter beside it must not
             // be blamed.
             f.doc["samplers"] = {{{"minFilter", 9729}, {"magFilter", 9987}}};
             f.doc["textures"][0]["sampler"] = 0;
             f.doc["materials"][0]["emissiveTexture"] = {{"index", 0}};
         },
         "samplers[0].magFilter: is neither 9728 nor 9729"},
        {"normal map scale",
         [](Fixture& f) {
             f.doc["materials"][0]["normalTexture"] = {{"index", 0}, {"scale", "much"}};
         },
         "materials[0].normalTexture.scale: is not a number"},
        {"roughness",
         [](Fixture& f) {
             // An empty array is refused and not taken as a factor left out.
             f.doc["materials"][0]["pbrMetallicRoughness"]["roughnessFactor"] = json::array();
         },
         "materials[0].pbrMetallicRoughness.roughnessFactor: is not a number"},
        {"picture over the budget",
         [](Fixture& f) {
             // Covers the first 33 of the picture's 71 bytes. The header now claims 10,000,000,000
             // pixels, so the size has to be judged from it before memory is set aside.
             std::copy(std::begin(kHugePng), std::end(kHugePng), f.bin.begin() + 80);
             f.doc["materials"][0]["emissiveTexture"] = {{"index", 0}};
         },
         "images[0]: "},
        {"picture that is none",
         [](Fixture& f) {
             // Spoils the second byte of the PNG signature, so the data is no longer recognised as
             // a picture.
             f.bin[81] = 'X';
             f.doc["materials"][0]["emissiveTexture"] = {{"index", 0}};
         },
         "images[0]: "},
        {"picture without a source",
         [](Fixture& f) {
             // Leaves images[0] in place but empty, so the index is fine and only its content is
             // missing.
             f.doc["images"][0] = json::object();
             f.doc["materials"][0]["emissiveTexture"] = {{"index", 0}};
         },
         "images[0]: has neither a uri nor a bufferView"},
        {"required extension",
         [](Fixture& f) { f.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "extensionsRequired: \"KHR_draco_mesh_compression\" is not read (this reader reads "
         "KHR_materials_emissive_strength, KHR_materials_unlit, "
         "KHR_texture_transform)"},
        {"required extension beside one that is read",
         [](Fixture& f) {
             // The first name is one the reader knows, so the message has to pick out the second.
             f.doc["extensionsRequired"] = {"KHR_materials_emissive_strength",
                                            "KHR_mesh_quantization"};
         },
         "extensionsRequired: \"KHR_mesh_quantization\" is not read"},
        {"texture transform turned",
         [](Fixture& f) {
             // Being required turns an unread rotation into an error; a file that merely uses the
             // extension is read with a warning, as the last case of the next test shows.
             f.doc["extensionsRequired"] = {"KHR_texture_transform"};
             f.doc["materials"][0]["emissiveTexture"] = {
                 {"index", 0}, {"extensions", {{"KHR_texture_transform", {{"rotation", 0.5}}}}}};
         },
         "materials[0].emissiveTexture.extensions.KHR_texture_transform.rotation: is not read"},
        {"two transforms on one uv set",
         [](Fixture& f) {
             f.doc["extensionsRequired"] = {"KHR_texture_transform"};
             f.doc["materials"][0]["name"] = "Panel";
             // The emissive texture scales uv set 0 by 2 and the normal map leaves it alone. The
             // transform is worked into the vertices' uv values, and one set cannot hold both.
             f.doc["materials"][0]["emissiveTexture"] = {
                 {"index", 0}, {"extensions", {{"KHR_texture_transform", {{"scale", {2, 2}}}}}}};
             f.doc["materials"][0]["normalTexture"] = {{"index", 0}};
         },
         "materials[0]: moves or scales its textures on uv set 0 in more than one way"},
        {"texture transform onto a third uv set",
         [](Fixture& f) {
             // The extension may name a uv set of its own in place of the texture's, so the limit
             // of two sets has to be checked here as well.
             f.doc["materials"][0]["emissiveTexture"] = {
                 {"index", 0}, {"extensions", {{"KHR_texture_transform", {{"texCoord", 2}}}}}};
         },
         "emissiveTexture.extensions.KHR_texture_transform.texCoord: 2 is not read"},
        {"stride inside an element", [](Fixture& f) { f.doc["bufferViews"][0]["byteStride"] = 4; },
         "bufferViews[0].byteStride"},
        {"wrong type", [](Fixture& f) { f.doc["accessors"][0]["type"] = "VEC2"; },
         "accessors[0].type"},
        {"no uri and no binary chunk", [](Fixture& f) { f.doc["buffers"][0].erase("uri"); },
         "buffers[0].uri: is missing and the file has no binary chunk"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that no damage carries over.
        Fixture fixture;
        c.breakIt(fixture);
        try {
            // The binary case replaces doc with a string that is the file itself. Dumping it would
            // put quotes round it and hide the header.
            fixture.Read(fixture.doc.is_string() ? fixture.doc.get<std::string>()
                                                 : fixture.doc.dump());
            // Only reached when nothing was thrown. An exception of another type is not caught
            // here and ends the whole test.
            ADD_FAILURE() << c.name << ": read";
        } catch (const ContentError& error) {
            const std::string what = error.what();
            // Both parts are needed: the file to open and the field to mend in it.
            EXPECT_NE(what.find("meshes/T.gltf: "), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << c.name << ": " << what;
        }
    }
}

// What a material asks of its textures and how it shines, read into the run: samplers,
// uv sets, factors and the extensions read.
TEST(GltfMesh, MaterialsKeepSamplersUvSetsAndFactors) {
    using Wrap = TextureSampler::Wrap;
    using Filter = TextureSampler::Filter;
    using Mip = TextureSampler::Mip;
    // make edits the document and its first material before the read, and check gets the mesh with
    // its only run.
    struct Case {
        const char* name;
        std::function<void(json& doc, json& material)> make;
        std::function<void(const Mesh&, const SubMesh&)> check;
        size_t warnings = 0;  // of a file drawn without what it only uses and is not read
    };
    const std::vector<Case> cases{
        {"no sampler: repeating, bilinear, nearest mip",
         [](json&, json& m) {
             m["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
         },
         [](const Mesh&, const SubMesh& run) {
             // A default TextureSampler has to match what glTF asks for when a texture names no
             // sampler.
             EXPECT_EQ(run.baseColorMap.sampler, TextureSampler{});
             // No metallic or roughness value is given, so the run does not bring a highlight of
             // its own.
             EXPECT_FALSE(run.ownHighlight);
         }},
        {"a sampler's wraps and filters",
         [](json& doc, json& m) {
             // The empty sampler in front shows that the index of 1 is followed. 33071 clamps,
             // 33648 mirrors and 9728 is nearest; 9986 takes the nearest pixel within a level and
             // blends linearly between levels, so it sets both min and mip.
             doc["samplers"] = {
                 json::object(),
                 {{"wrapS", 33071}, {"wrapT", 33648}, {"magFilter", 9728}, {"minFilter", 9986}}};
             doc["textures"][0]["sampler"] = 1;
             m["emissiveTexture"] = {{"index", 0}};
         },
         [](const Mesh&, const SubMesh& run) {
             const TextureSampler& s = run.emissionMap.sampler;
             EXPECT_EQ(s.wrapS, Wrap::Clamp);
             EXPECT_EQ(s.wrapT, Wrap::MirroredRepeat);
             EXPECT_EQ(s.mag, Filter::Nearest);
             EXPECT_EQ(s.min, Filter::Nearest);
             EXPECT_EQ(s.mip, Mip::Linear);
         }},
        {"filters without mip levels",
         [](json& doc, json& m) {
             // 9729 is plain linear filtering, which never looks at smaller levels, so mip has to
             // become None and not keep its default.
             doc["samplers"] = {{{"minFilter", 9729}}};
             doc["textures"][0]["sampler"] = 0;
             m["normalTexture"] = {{"index", 0}, {"scale", 0.5}};
         },
         [](const Mesh&, const SubMesh& run) {
             EXPECT_EQ(run.normalMap.sampler.min, Filter::Linear);
             EXPECT_EQ(run.normalMap.sampler.mip, Mip::None);
             EXPECT_EQ(run.normalScale, 0.5f);
         }},
        {"occlusion on the second uv set",
         [](json&, json& m) {
             m["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
             m["occlusionTexture"] = {{"index", 0}, {"texCoord", 1}, {"strength", 0.5}};
         },
         [](const Mesh& mesh, const SubMesh& run) {
             // The two textures share a picture but not a uv set, so the choice of set belongs to
             // each use of it.
             EXPECT_FALSE(run.baseColorMap.secondUv);
             EXPECT_TRUE(run.occlusionMap.secondUv);
             EXPECT_EQ(run.occlusionStrength, 0.5f);
             ASSERT_EQ(mesh.uv2.size(), 3u);
             EXPECT_EQ(mesh.uv[1], glm::vec2(1, 0));
             EXPECT_EQ(mesh.uv2[1], glm::vec2(0.75f, 0.5f));
             // Baked at the vertices: the red pixel lets all ambient light in, the blue one
             // (no red) half of it at strength 0.5.
             ASSERT_EQ(mesh.occlusion.size(), 3u);
             // The factor is 1 + strength * (red - 1): 1 for red 1, and 1 - 0.5 for red 0.
             EXPECT_NEAR(mesh.occlusion[0], 1.0f, 1e-6f);
             EXPECT_NEAR(mesh.occlusion[1], 0.5f, 1e-6f);
         }},
        {"base colour on the second set becomes the first",
         [](json&, json& m) {
             m["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}, {"texCoord", 1}};
             m["occlusionTexture"] = {{"index", 0}};
         },
         [](const Mesh& mesh, const SubMesh& run) {
             // The set that the base colour uses is moved into mesh.uv and the file's set 0 into
             // mesh.uv2. secondUv speaks of the mesh's sets after that swap, so the occlusion
             // texture is on the second although its texCoord is 0.
             EXPECT_FALSE(run.baseColorMap.secondUv);
             EXPECT_TRUE(run.occlusionMap.secondUv);
             EXPECT_EQ(mesh.uv[1], glm::vec2(0.75f, 0.5f));
             EXPECT_EQ(mesh.uv2[1], glm::vec2(1, 0));
             // At the picture's right edge: halfway from blue back into the red it repeats to.
             EXPECT_NEAR(mesh.occlusion[1], 0.5f, 1e-6f);
         }},
        {"textures on both sets",
         [](json&, json& m) {
             m["normalTexture"] = {{"index", 0}};
             m["emissiveTexture"] = {{"index", 0}, {"texCoord", 1}};
             m["pbrMetallicRoughness"]["metallicRoughnessTexture"] = {{"index", 0},
                                                                      {"texCoord", 1}};
         },
         [](const Mesh&, const SubMesh& run) {
             // No base colour texture is present, so the sets stay in the file's order.
             EXPECT_FALSE(run.normalMap.secondUv);
             EXPECT_TRUE(run.emissionMap.secondUv);
             EXPECT_TRUE(run.metallicRoughnessMap.secondUv);
             EXPECT_TRUE(run.ownHighlight);
             // Factors left out count as 1, which leaves the values to the texture.
             EXPECT_EQ(run.metallicRoughness, glm::vec2(1));
         }},
        {"metallic and roughness make the highlight",
         [](json&, json& m) {
             m["pbrMetallicRoughness"]["metallicFactor"] = 1;
             m["pbrMetallicRoughness"]["roughnessFactor"] = 0.2;
         },
         [](const Mesh&, const SubMesh& run) {
             ASSERT_TRUE(run.ownHighlight);
             // The second value is worked out from the same factors as the material, metallic 1
             // and roughness 0.2. Since the reader's numbers are compared with this function's
             // own, the lines below also check its shape: smoother is stronger and tighter, metal
             // is stronger than non-metal, and a fully rough non-metal has no highlight.
             const Highlight rough = HighlightOf(1, 0.9f), smooth = HighlightOf(1, 0.2f);
             EXPECT_EQ(run.specular, smooth.specular);
             EXPECT_EQ(run.shininess, smooth.shininess);
             EXPECT_GT(smooth.specular, rough.specular);
             EXPECT_GT(smooth.shininess, rough.shininess);
             EXPECT_GT(HighlightOf(1, 0.2f).specular, HighlightOf(0, 0.2f).specular);
             EXPECT_EQ(HighlightOf(0, 1).specular, 0);
         }},
        {"emissive strength, required and read",
         [](json& doc, json& m) {
             doc["extensionsRequired"] = {"KHR_materials_emissive_strength"};
             doc["extensionsUsed"] = {"KHR_materials_emissive_strength"};
             // The strength multiplies the factor: (1, 0.5, 0) * 4 gives (4, 2, 0), so emission
             // may go above 1.
             m["emissiveFactor"] = {1, 0.5, 0};
             m["extensions"] = {{"KHR_materials_emissive_strength", {{"emissiveStrength", 4}}}};
         },
         [](const Mesh&, const SubMesh& run) { EXPECT_EQ(run.emission, glm::vec3(4, 2, 0)); }},
        {"unlit",
         [](json& doc, json& m) {
             doc["extensionsRequired"] = {"KHR_materials_unlit"};
             // The extension has no values; being there is enough.
             m["extensions"] = {{"KHR_materials_unlit", json::object()}};
         },
         [](const Mesh&, const SubMesh& run) { EXPECT_TRUE(run.unlit); }},
        {"an extension only used is read without",
         [](json& doc, json& m) {
             // Listed as used but not as required, so the file has to be read, with the rest of
             // the material intact and no warning.
             doc["extensionsUsed"] = {"KHR_materials_clearcoat"};
             m["emissiveTexture"] = {{"index", 0}};
             m["extensions"] = {{"KHR_materials_clearcoat", {{"clearcoatFactor", 1}}}};
         },
         [](const Mesh& mesh, const SubMesh& run) {
             EXPECT_TRUE(run.emissionMap);
             EXPECT_EQ(mesh.uv[1], glm::vec2(1, 0));
         }},
        {"texture transform: each set moved and scaled, a set of its own",
         [](json& doc, json& m) {
             doc["extensionsRequired"] = {"KHR_texture_transform"};
             // Scale comes before offset: vertex 1 at (1, 0) goes to (1 * 2 + 0.5, 0 * 3 + 0.25) =
             // (2.5, 0.25).
             const json transform = {{"offset", {0.5, 0.25}}, {"scale", {2, 3}}};
             m["pbrMetallicRoughness"]["baseColorTexture"] = {
                 {"index", 0}, {"extensions", {{"KHR_texture_transform", transform}}}};
             // The same transform as the base colour on the same set, so one set of moved uv
             // values serves both textures.
             m["normalTexture"] = {{"index", 0},
                                   {"extensions", {{"KHR_texture_transform", transform}}}};
             // The set is chosen inside the extension. Vertex 1 of the second set, (0.75, 0.5), is
             // halved to (0.375, 0.25), untouched by the first set's transform.
             m["occlusionTexture"] = {
                 {"index", 0},
                 {"extensions",
                  {{"KHR_texture_transform", {{"texCoord", 1}, {"scale", {0.5, 0.5}}}}}}};
         },
         [](const Mesh& mesh, const SubMesh& run) {
             EXPECT_EQ(mesh.uv[1], glm::vec2(2.5f, 0.25f));
             EXPECT_TRUE(run.occlusionMap.secondUv);
             EXPECT_EQ(mesh.uv2[1], glm::vec2(0.375f, 0.25f));
         }},
        {"texture transform only used: what is not read is drawn without, and said",
         [](json& doc, json& m) {
             // Two things cannot be followed here, the rotation and the differing scales on uv set
             // 0, and the case expects two warnings.
             doc["extensionsUsed"] = {"KHR_texture_transform"};
             m["emissiveTexture"] = {
                 {"index", 0},
                 {"extensions", {{"KHR_texture_transform", {{"rotation", 1}, {"scale", {2, 2}}}}}}};
             m["normalTexture"] = {
                 {"index", 0}, {"extensions", {{"KHR_texture_transform", {{"scale", {4, 4}}}}}}};
             m["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
         },
         [](const Mesh& mesh, const SubMesh&) {
             // The normal map and the base colour disagree too: the set is left as it is.
             EXPECT_EQ(mesh.uv[1], glm::vec2(1, 0));
         },
         2},
    };
    for (const Case& c : cases) {
        // Puts the case's name on failures inside check, which does not know it.
        SCOPED_TRACE(c.name);
        Fixture fixture;
        fixture.TwoUvSets();
        c.make(fixture.doc, fixture.doc["materials"][0]);
        // Has to exist before the read, so that it catches the warnings given there.
        const Log::Capture log;
        const Mesh mesh = fixture.Read();
        EXPECT_EQ(log.Texts(LogLevel::Warning).size(), c.warnings)
            << ::testing::PrintToString(log.Texts());
        ASSERT_TRUE(mesh.IsValid());
        // One primitive with one material gives one run; check relies on it being there.
        ASSERT_EQ(mesh.subMeshes.size(), 1u);
        c.check(mesh, mesh.subMeshes[0]);
    }
}

TEST(GltfMesh, LimitsHoldForTheFlattenedTree) {
    // The same mesh under many nodes: each copy counts against the vertex limit.
    Fixture fixture;
    json& nodes = fixture.doc["nodes"];
    // Node 0 already has node 1 as a child, so this makes eleven copies of three vertices, 33 in
    // all.
    for (int i = 0; i < 10; ++i) nodes[0]["children"].push_back(1);
    GltfLimits limits;
    limits.maxVertices = 33;
    // Reaching a limit exactly is allowed; one less is refused below.
    EXPECT_EQ(fixture.Read(limits).vertices.size(), 33u);
    limits.maxVertices = 32;
    EXPECT_THROW(fixture.Read(limits), ContentError);
    limits = {};
    // The mesh sits in a child of the root, which is already deeper than this allows.
    limits.maxNodeDepth = 1;
    EXPECT_THROW(fixture.Read(limits), ContentError);
    limits = {};
    // One byte less than the buffer's 151.
    limits.maxBufferBytes = 150;
    EXPECT_THROW(fixture.Read(limits), ContentError);
    // A data URI is refused by its length, before it is decoded.
    fixture.doc["buffers"][0]["uri"] =
        "data:application/octet-stream;base64," + Base64(fixture.bin);
    // 151 bytes take 204 digits, and without looking at the padding these would pass for 153
    // bytes. The limit has to let the exact size through.
    limits.maxBufferBytes = 151;
    EXPECT_EQ(fixture.Read(limits).vertices.size(), 33u);
    // The declared length now fits the limit but the data is longer, so the refusal has to go by
    // the length of the URI and not by what the file claims.
    fixture.doc["buffers"][0]["byteLength"] = 100;
    limits.maxBufferBytes = 100;
    EXPECT_THROW(fixture.Read(limits), ContentError);
    // Pictures count together: the same picture twice is decoded once.
    fixture.TwoLooks();
    fixture.doc["buffers"][0]["byteLength"] = 151;
    // Both materials now use texture 0, one for its colour and one as a normal map.
    fixture.doc["materials"][1]["normalTexture"] = {{"index", 0}};
    limits = {};
    // Just the 2 pixels of one picture, so decoding it once for each material would go over.
    limits.maxPicturePixels = 2;
    // Eleven copies of two primitives still end up in two runs, one for each material.
    EXPECT_EQ(fixture.Read(limits).subMeshes.size(), 2u);
    // A second entry counts as another picture even though it has the same bytes: 2 + 2 pixels are
    // over the limit of 2.
    fixture.doc["images"].push_back(fixture.doc["images"][0]);
    fixture.doc["textures"].push_back({{"source", 1}});
    fixture.doc["materials"][1]["normalTexture"] = {{"index", 1}};
    EXPECT_THROW(fixture.Read(limits), ContentError);
}

TEST(GltfMesh, BuffersAreOnlyReadFromBesideTheFile) {
    // A folder of this run's own: other test runs may share the machine.
    const auto folder =
        std::filesystem::temp_directory_path() / ("gltf-buffers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Fixture fixture;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(folder / "t.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(fixture.bin.data()),
               static_cast<std::streamsize>(fixture.bin.size()));
    // Only the first may be read. The others try a parent folder, an absolute path and a scheme,
    // and are refused for the form of the name, whether or not such a file exists.
    for (const char* uri : {"t.bin", "../gltf-buffers/t.bin", "/etc/passwd", "file:t.bin"}) {
        fixture.doc["buffers"][0]["uri"] = uri;
        // Written anew for each uri, replacing the one before.
        std::ofstream(folder / "t.gltf") << fixture.doc.dump();
        if (std::string(uri) == "t.bin") {
            EXPECT_EQ(
                LoadGltfMeshFile((folder / "t.gltf").string(), "meshes/T.gltf")->vertices.size(),
                3u);
            continue;
        }
        try {
            LoadGltfMeshFile((folder / "t.gltf").string(), "meshes/T.gltf");
            // Only reached when the load did not throw, which means that the name was let through.
            ADD_FAILURE() << uri << " was read";
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find("is not a plain file name"), std::string::npos)
                << error.what();
        }
    }
    // Pictures are named the same way, and read through the same door.
    fixture.doc["buffers"][0]["uri"] = "t.bin";
    // The buffer's name is good again, so the refusal has to come from the picture.
    fixture.doc["images"][0] = {{"uri", "../gltf-buffers/t.png"}};
    fixture.doc["materials"][0]["emissiveTexture"] = {{"index", 0}};
    std::ofstream(folder / "t.gltf") << fixture.doc.dump();
    try {
        LoadGltfMeshFile((folder / "t.gltf").string(), "meshes/T.gltf");
        ADD_FAILURE() << "a picture from outside the folder was read";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("images[0].uri"), std::string::npos)
            << error.what();
    }
    std::filesystem::remove_all(folder);
}

// The shipped models: each reads, draws (indices and normals in order), is lit from outside
// (normals away from the model's centre on the whole) and has the size of what it stands for.
TEST(GltfMesh, TheShippedModelsRead) {
    const std::filesystem::path folder = std::filesystem::path(FACILITY_CONTENT) / "meshes";
    int models = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".gltf" && entry.path().extension() != ".glb") continue;
        ++models;
        // The path below the folder, with forward slashes on every platform, so that messages name
        // the model the same way everywhere.
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        const auto mesh = LoadGltfMeshFile(entry.path().string(), "meshes/" + name);
        ASSERT_TRUE(mesh->IsValid()) << name;
        ASSERT_FALSE(mesh->triangles.empty()) << name;
        // The limits on the largest side below catch a model exported in the wrong unit, such as
        // centimetres read as metres.
        const glm::vec3 size = mesh->BoundsMax() - mesh->BoundsMin();
        EXPECT_LT(std::max({size.x, size.y, size.z}), 9.0f) << name;  // the crane's rail
        EXPECT_GT(std::max({size.x, size.y, size.z}), 0.05f) << name;
        const glm::vec3 centre = (mesh->BoundsMax() + mesh->BoundsMin()) * 0.5f;
        // Adds up, over the triangles, how far each faces away from the centre. The cross product
        // is twice the triangle's area long, so large faces weigh more, and for a closed surface
        // the sum is six times its volume, negative if it is inside out. Single faces may point
        // inwards, as in a hollow, so only the sum is checked.
        float outward = 0;
        for (size_t t = 0; t < mesh->triangles.size(); t += 3) {
            const glm::vec3 a = mesh->vertices[mesh->triangles[t]],
                            b = mesh->vertices[mesh->triangles[t + 1]],
                            c = mesh->vertices[mesh->triangles[t + 2]];
            const glm::vec3 face = glm::cross(b - a, c - a);
            outward += glm::dot(face, (a + b + c) / 3.0f - centre);
            // Compares with the normal of the triangle's first vertex. The small margin lets
            // through rounding and triangles of no area, whose cross product is zero.
            EXPECT_GE(glm::dot(face, mesh->normals[mesh->triangles[t]]), -1e-6f)
                << name << ": triangle " << t / 3 << " winds against its normal";
        }
        // Needed beside the check above: a model with both its winding and its normals reversed
        // agrees with itself and would pass that one.
        EXPECT_GT(outward, 0) << name;
    }
    // Without this an empty folder would pass, as the loop would have nothing to check.
    EXPECT_GE(models, 24);
}

}  // namespace
}  // namespace engine
