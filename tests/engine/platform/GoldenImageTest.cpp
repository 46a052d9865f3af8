// A few small scenes drawn on an OpenGL 3.3 and an OpenGL ES 3.0 context and compared with the
// pictures in tests/engine/platform/golden/ (drawn by GL on Mesa's llvmpipe). Tolerance: at most
// 1% of the pixels may differ, none of them by more than 48 in a channel, and a channel counts
// as differing past 2 (rounding and edge coverage vary between drivers and APIs).
// FACILITY_UPDATE_GOLDEN=1 writes the GL pictures anew.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/ContentError.h"
#include "engine/Mesh.h"
#include "engine/platform/Bitmap.h"
#include "engine/platform/SceneCollector.h"
#include "engine/platform/SpriteBitmaps.h"
#include "engine/render/GltfMesh.h"
#include "engine/testing/Testing.h"
#include "tests/engine/platform/GlTestWindow.h"

namespace engine {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

MeshDraw Box(glm::vec3 position, glm::vec3 size, glm::vec4 color) {
    MeshDraw draw;
    draw.mesh = SharedPrimitiveMesh(PrimitiveType::Cube);
    draw.model = glm::scale(glm::translate(glm::mat4(1.0f), position), size);
    draw.color = color;
    return draw;
}

// A view from `eye` looking along +Z, pitched down by `pitch` degrees, over a background colour,
// in an ambient light.
SceneDraw View(glm::vec3 eye, float pitch, float fov, float far, glm::vec3 background,
               float ambient) {
    SceneDraw scene;
    const glm::mat4 look = glm::rotate(glm::mat4(1.0f), glm::radians(pitch), glm::vec3(1, 0, 0));
    scene.camera = MakeCamera(eye, look, fov, float(kWidth) / kHeight, 0.1f, far);
    scene.camera.background = glm::vec4(background, 1);
    scene.ambient = glm::vec3(ambient);
    return scene;
}

DirectionalLightDraw Sun(glm::vec3 direction, float intensity) {
    DirectionalLightDraw sun;
    sun.direction = direction;
    sun.intensity = intensity;
    return sun;
}

// A room corner: floor, back wall, crates, the sun through a window, a lamp, a spot, fog.
SceneDraw Room() {
    SceneDraw scene = View({0, 4, -7}, 25.0f, 60, 60, {0.05f, 0.05f, 0.08f}, 0.12f);
    scene.sun = Sun({0.4f, -1, 0.5f}, 0.6f);
    scene.fog = {FogMode::Exponential, {0.05f, 0.05f, 0.08f}, 0.04f, 0, 300};
    scene.meshes.push_back(Box({0, -0.05f, 3}, {12, 0.1f, 12}, {0.6f, 0.6f, 0.55f, 1}));
    scene.meshes.push_back(Box({0, 2, 6}, {12, 4, 0.2f}, {0.5f, 0.55f, 0.6f, 1}));
    scene.meshes.push_back(Box({-2, 0.5f, 2}, {1, 1, 1}, {0.7f, 0.35f, 0.15f, 1}));
    scene.meshes.push_back(Box({1.5f, 0.75f, 3}, {1.5f, 1.5f, 1.5f}, {0.3f, 0.5f, 0.3f, 1}));
    scene.meshes.push_back(Box({0.5f, 3, 4}, {0.6f, 0.15f, 0.6f}, {1, 0.95f, 0.8f, 1}));
    scene.meshes.back().shader = ShaderKind::Unlit;
    scene.meshes.back().castShadows = false;
    scene.pointLights.push_back({{0.5f, 2.6f, 4}, {1, 0.85f, 0.6f}, 1.2f, 7});
    PointLightDraw spot{{-4, 3.5f, 0}, {0.6f, 0.8f, 1}, 2, 12};
    spot.direction = glm::normalize(glm::vec3(0.6f, -1, 0.6f));
    spot.spotAngle = 40;
    scene.pointLights.push_back(spot);
    return scene;
}

// A 32 x 32 picture of two-tone squares, and the normal map of rounded studs on a grid.
std::shared_ptr<const Bitmap> Squares() {
    Bitmap image = Bitmap::Filled(32, 32, 0, 0, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 32 + x) * 4];
            p[0] = light ? 230 : 150;
            p[1] = light ? 220 : 140;
            p[2] = light ? 200 : 130;
        }
    return std::make_shared<const Bitmap>(std::move(image));
}

std::shared_ptr<const Bitmap> Studs() {
    Bitmap image = Bitmap::Filled(32, 32, 128, 128, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const glm::vec2 d = glm::vec2(x % 8, y % 8) + 0.5f - 4.0f;
            if (glm::length(d) >= 3.5f) continue;
            const glm::vec3 n = glm::normalize(glm::vec3(d / 3.5f, 0.6f));
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 32 + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::lround(n[c] * 127.5f + 127.5f));
        }
    return std::make_shared<const Bitmap>(std::move(image));
}

// A textured, normal-mapped floor and wall with world texture coordinates, lit at a grazing
// angle so the studs throw light and dark sides, a glowing panel and a highlight on the floor.
SceneDraw TexturedCorner() {
    SceneDraw scene = View({0, 2.2f, -4}, 20.0f, 60, 40, {0.02f, 0.02f, 0.03f}, 0.08f);
    static const auto squares = Squares();
    static const auto studs = Studs();
    auto surface = [&](MeshDraw draw) {
        draw.texture = squares;
        draw.normalMap = studs;
        draw.worldUv = true;
        draw.tiling = glm::vec2(0.5f);
        draw.specular = 0.6f;
        draw.shininess = 24;
        return draw;
    };
    scene.meshes.push_back(surface(Box({0, -0.05f, 2}, {8, 0.1f, 8}, {0.8f, 0.8f, 0.8f, 1})));
    scene.meshes.push_back(surface(Box({0, 1.5f, 3}, {8, 3, 0.2f}, {0.7f, 0.75f, 0.8f, 1})));
    MeshDraw panel = Box({1.2f, 1.4f, 2.85f}, {0.8f, 0.5f, 0.05f}, {0.1f, 0.1f, 0.1f, 1});
    panel.emission = {0.2f, 0.9f, 0.4f};
    panel.emissionMap = squares;
    scene.meshes.push_back(panel);
    scene.pointLights.push_back({{-2.5f, 0.4f, 1.5f}, {1, 0.85f, 0.6f}, 2.5f, 8});
    PointLightDraw spot{{2, 2.8f, 0.5f}, {0.6f, 0.8f, 1}, 2, 10};
    spot.direction = glm::normalize(glm::vec3(-0.3f, -1, 0.5f));
    spot.spotAngle = 60;
    scene.pointLights.push_back(spot);
    return scene;
}

// A glTF model of three parts (scripts/make-props writes it): a block showing its own picture,
// a plain block in its material's colour times the object's, a glowing one with a glow picture;
// on a floor, under a lamp and the sun, its parts drawn as the scene collector draws them.
SceneDraw TexturedModel() {
    SceneDraw scene = View({0.6f, 2.2f, -3}, 25.0f, 50, 30, {0.03f, 0.03f, 0.04f}, 0.15f);
    scene.sun = Sun({-0.5f, -1, 0.6f}, 0.7f);
    scene.meshes.push_back(Box({0, -0.05f, 1}, {6, 0.1f, 6}, {0.5f, 0.5f, 0.5f, 1}));
    scene.pointLights.push_back({{-1.5f, 2, -1}, {1, 0.9f, 0.75f}, 1.5f, 8});
    static const std::shared_ptr<const Mesh> model = LoadGltfMeshFile(
        (testing::World::SourceRoot() / "tests/engine/platform/golden/TwoMaterials.glb").string(),
        "TwoMaterials.glb");
    static SpriteBitmaps bitmaps;
    MeshDraw object;
    object.mesh = model;
    object.model = glm::rotate(glm::mat4(1.0f), glm::radians(-20.0f), glm::vec3(0, 1, 0));
    object.color = {0.9f, 0.9f, 0.7f, 1};
    for (const SubMesh& run : model->subMeshes)
        scene.meshes.push_back(SubMeshDraw(object, run, bitmaps));
    return scene;
}

// A picture's PNG bytes, as a model file holds them.
std::vector<uint8_t> PngBytes(const Bitmap& image, const std::string& name) {
    const auto file =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".png");
    std::string error;
    EXPECT_TRUE(WritePng(file, image, error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    return bytes;
}

// A model built here: a floor panel and a wall panel, each a grid of 8 x 8 cells with both uv
// sets. The first set tiles a checker (nearest magnification on the floor, mirrored repeat on
// the wall); the second spans each panel once and carries an occlusion picture: a dark pool
// where a crate would stand on the floor, a dark band along the wall's foot. The floor is
// smooth enough to shine.
std::shared_ptr<const Mesh> OccludedPanels() {
    using nlohmann::json;
    Bitmap checker = Bitmap::Filled(16, 16, 0, 0, 0);
    Bitmap pool = Bitmap::Filled(32, 32, 255, 255, 255);
    Bitmap band = Bitmap::Filled(32, 32, 255, 255, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (x < 16 && y < 16) {
                const bool light = ((x / 8) + (y / 8)) % 2 == 0;
                uint8_t* p = &checker.rgba[(static_cast<size_t>(y) * 16 + x) * 4];
                p[0] = light ? 220 : 120;
                p[1] = light ? 200 : 110;
                p[2] = light ? 160 : 100;
            }
            const float r = glm::length(glm::vec2(x, y) + 0.5f - 16.0f) / 16.0f;
            pool.rgba[(static_cast<size_t>(y) * 32 + x) * 4] =
                static_cast<uint8_t>(std::lround(255 * std::clamp(r * 1.6f - 0.1f, 0.0f, 1.0f)));
            // v 0, the wall's foot, is the picture's top row.
            band.rgba[(static_cast<size_t>(y) * 32 + x) * 4] =
                static_cast<uint8_t>(std::lround(255 * std::clamp(y / 10.0f, 0.0f, 1.0f)));
        }
    std::vector<uint8_t> bin;
    json views = json::array(), accessors = json::array(), primitives = json::array();
    auto add = [&](const void* data, size_t bytes, int componentType, size_t count,
                   const char* type) {
        while (bin.size() % 4) bin.push_back(0);
        views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}});
        const auto* b = static_cast<const uint8_t*>(data);
        bin.insert(bin.end(), b, b + bytes);
        accessors.push_back({{"bufferView", views.size() - 1},
                             {"componentType", componentType},
                             {"count", count},
                             {"type", type}});
        return accessors.size() - 1;
    };
    // A panel of 8 x 8 cells from `origin` along `u` and `v` (glTF's right-handed space), its
    // front on the side of `normal`; the first uv set repeats `tiles` times across it.
    auto panel = [&](glm::vec3 origin, glm::vec3 u, glm::vec3 v, glm::vec3 normal, float tiles,
                     int material) {
        constexpr int kCells = 8;
        std::vector<float> positions, normals, uv0, uv1;
        std::vector<uint16_t> indices;
        for (int j = 0; j <= kCells; ++j)
            for (int i = 0; i <= kCells; ++i) {
                const float s = static_cast<float>(i) / kCells, t = static_cast<float>(j) / kCells;
                const glm::vec3 p = origin + u * s + v * t;
                positions.insert(positions.end(), {p.x, p.y, p.z});
                normals.insert(normals.end(), {normal.x, normal.y, normal.z});
                uv0.insert(uv0.end(), {s * tiles, t * tiles});
                uv1.insert(uv1.end(), {s, t});
            }
        // Counter-clockwise seen from the front, as glTF wants.
        const bool flip = glm::dot(glm::cross(u, v), normal) < 0;
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i) {
                const auto a = static_cast<uint16_t>(j * (kCells + 1) + i);
                const auto b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + kCells + 1),
                           d = static_cast<uint16_t>(c + 1);
                if (flip)
                    indices.insert(indices.end(), {a, c, d, a, d, b});
                else
                    indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        const size_t count = positions.size() / 3;
        json attributes = {
            {"POSITION", add(positions.data(), positions.size() * 4, 5126, count, "VEC3")},
            {"NORMAL", add(normals.data(), normals.size() * 4, 5126, count, "VEC3")},
            {"TEXCOORD_0", add(uv0.data(), uv0.size() * 4, 5126, count, "VEC2")},
            {"TEXCOORD_1", add(uv1.data(), uv1.size() * 4, 5126, count, "VEC2")}};
        primitives.push_back(
            {{"attributes", attributes},
             {"indices", add(indices.data(), indices.size() * 2, 5123, indices.size(), "SCALAR")},
             {"material", material}});
    };
    // The floor's u runs along -X so the mirror into the runtime keeps it left to right.
    panel({1.5f, 0, -0.5f}, {-3, 0, 0}, {0, 0, 3}, {0, 1, 0}, 3, 0);
    panel({1.5f, 0, 2.5f}, {-3, 0, 0}, {0, 1.6f, 0}, {0, 0, -1}, 2.5f, 1);
    json images = json::array();
    for (const Bitmap* image : {&checker, &pool, &band}) {
        const std::vector<uint8_t> png = PngBytes(*image, "occluded-panels");
        while (bin.size() % 4) bin.push_back(0);
        views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", png.size()}});
        bin.insert(bin.end(), png.begin(), png.end());
        images.push_back({{"bufferView", views.size() - 1}, {"mimeType", "image/png"}});
    }
    const json doc = {
        {"asset", {{"version", "2.0"}}},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"mesh", 0}}}},
        {"meshes", {{{"primitives", primitives}}}},
        {"samplers",
         {{{"magFilter", 9728}, {"minFilter", 9985}},
          {{"wrapS", 33648}, {"wrapT", 33648}},
          {{"wrapS", 33071}, {"wrapT", 33071}}}},
        {"textures",
         {{{"source", 0}, {"sampler", 0}},
          {{"source", 0}, {"sampler", 1}},
          {{"source", 1}, {"sampler", 2}},
          {{"source", 2}, {"sampler", 2}}}},
        {"images", images},
        {"materials",
         {{{"name", "Floor"},
           {"pbrMetallicRoughness",
            {{"baseColorTexture", {{"index", 0}}},
             {"metallicFactor", 0},
             {"roughnessFactor", 0.3}}},
           {"occlusionTexture", {{"index", 2}, {"texCoord", 1}}}},
          {{"name", "Wall"},
           {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 1}}}}},
           {"occlusionTexture", {{"index", 3}, {"texCoord", 1}, {"strength", 0.8}}}}}},
        {"buffers", {{{"byteLength", bin.size()}}}},
        {"bufferViews", views},
        {"accessors", accessors},
    };
    std::string text = doc.dump();
    while (text.size() % 4) text += ' ';
    while (bin.size() % 4) bin.push_back(0);
    // As a .glb: its one buffer is the binary chunk.
    std::string glb = "glTF";
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) glb += static_cast<char>(v >> (8 * i) & 0xff);
    };
    put(2);
    put(static_cast<uint32_t>(28 + text.size() + bin.size()));
    put(static_cast<uint32_t>(text.size()));
    put(0x4E4F534A);
    glb += text;
    put(static_cast<uint32_t>(bin.size()));
    put(0x004E4942);
    glb.append(bin.begin(), bin.end());
    return std::make_shared<const Mesh>(ReadGltfMesh(
        glb, "OccludedPanels.glb", [](const std::string&, size_t) -> std::vector<uint8_t> {
            throw ContentError("no files beside it");
        }));
}

// The panels in a bright ambient light (where occlusion shows), a low sun and a lamp.
SceneDraw OccludedModel(bool vertexLit) {
    SceneDraw scene = View({0, 2.4f, -2.6f}, 30.0f, 55, 30, {0.03f, 0.03f, 0.04f}, 0.55f);
    scene.sun = Sun({0.3f, -1, 0.5f}, 0.35f);
    scene.pointLights.push_back({{-0.8f, 1.2f, 0.2f}, {1, 0.9f, 0.75f}, 1.0f, 5});
    if (vertexLit) {
        scene.quality.vertexLightingCell = 1;
        scene.quality.surfaceDetail = false;
    }
    static const std::shared_ptr<const Mesh> model = OccludedPanels();
    static SpriteBitmaps bitmaps;
    MeshDraw object;
    object.mesh = model;
    for (const SubMesh& run : model->subMeshes)
        scene.meshes.push_back(SubMeshDraw(object, run, bitmaps));
    return scene;
}

struct GoldenCase {
    const char* name;
    std::function<void(Renderer&)> draw;
};

// A frame of one scene, made when the frame is drawn, and no overlay.
std::function<void(Renderer&)> SceneOnly(std::function<SceneDraw()> make) {
    return [make](Renderer& r) {
        r.BeginFrame({kWidth, kHeight});
        r.DrawScene(make());
        r.DrawOverlay({});
    };
}

const std::vector<GoldenCase>& Cases() {
    static const std::vector<GoldenCase> cases{
        {"room-medium", SceneOnly(Room)},
        {"room-high", SceneOnly([] {
             SceneDraw scene = Room();
             scene.quality = {2048, 9, 8};
             return scene;
         })},
        {"room-spot-shadow", SceneOnly([] {
             SceneDraw scene = Room();
             scene.pointLights[1].shadows = true;
             scene.pointLights[1].intensity = 4;
             return scene;
         })},
        {"textured-normal-mapped", SceneOnly(TexturedCorner)},
        {"textured-gltf-model", SceneOnly(TexturedModel)},
        {"gltf-occlusion-second-uv", SceneOnly([] { return OccludedModel(false); })},
        {"gltf-occlusion-vertex-lit", SceneOnly([] { return OccludedModel(true); })},
        {"room-vertex-lit-final-look",
         [](Renderer& r) {
             // Light and fog at the vertices, medium's final look drawn by the scene's shaders
             // (vignette per pixel, gamma at the vertices, no grain).
             FrameDraw frame;
             frame.finalPass = {true, 0.6f, 0.04f, 1.2f, 0, false};
             r.BeginFrame({kWidth, kHeight}, frame);
             SceneDraw scene = Room();
             scene.quality.vertexLightingCell = 1;
             scene.pointLights[1].shadows = true;
             r.DrawScene(scene);
             r.DrawOverlay({});
         }},
        {"room-half-scale-final-pass",
         [](Renderer& r) {
             FrameDraw frame;
             frame.renderScale = 0.5f;
             frame.finalPass = {true, 0.6f, 0.04f, 1.2f, 0};
             r.BeginFrame({kWidth, kHeight}, frame);
             SceneDraw scene = Room();
             scene.meshes[2].outline = true;
             r.DrawScene(scene);
             OverlayDraw overlay;
             QuadDraw panel;
             panel.rect = {8, 8, 70, 20};
             panel.color = {0, 0, 0, 0.6f};
             overlay.Add(panel);
             TextDraw text;
             text.text = "Facility";
             text.fontSize = 14;
             text.color = {1, 1, 1, 1};
             text.rect = {12, 10, 66, 18};
             overlay.Add(text);
             r.DrawOverlay(overlay);
         }},
    };
    return cases;
}

std::filesystem::path GoldenFile(const std::string& name) {
    return testing::World::SourceRoot() / "tests/engine/platform/golden" / (name + ".png");
}

// "" when alike within the tolerance, else what differs.
std::string Compare(const Bitmap& actual, const Bitmap& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height);
    int differing = 0, worst = 0;
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])));
        if (most > 2) ++differing;
        worst = std::max(worst, most);
    }
    const int pixels = actual.width * actual.height;
    if (differing * 100 <= pixels && worst <= 48) return "";
    return std::to_string(differing) + " of " + std::to_string(pixels) +
           " pixels differ, by up to " + std::to_string(worst);
}

class GoldenImageTest : public ::testing::TestWithParam<bool> {};

TEST_P(GoldenImageTest, SmallScenesMatchTheirPictures) {
    const bool gles = GetParam();
    testing::GlTestWindow gl(kWidth, kHeight, gles);
    ASSERT_TRUE(gl.renderer) << gl.error;
    const bool update = std::getenv("FACILITY_UPDATE_GOLDEN") && !gles;
    for (const GoldenCase& c : Cases()) {
        c.draw(*gl.renderer);
        const Bitmap image = gl.renderer->ReadPixels();
        const auto file = GoldenFile(c.name);
        std::string error;
        if (update) {
            ASSERT_TRUE(WritePng(file, image, error)) << error;
            continue;
        }
        const auto expected = LoadBitmapFile(file, error);
        ASSERT_TRUE(expected) << error;
        const std::string difference = Compare(image, *expected);
        if (!difference.empty()) {
            const auto seen = std::filesystem::temp_directory_path() /
                              (std::string(c.name) + (gles ? "-gles" : "-gl") + ".png");
            WritePng(seen, image, error);
            ADD_FAILURE() << c.name << (gles ? " (GLES)" : " (GL)") << ": " << difference
                          << "; drawn: " << seen.string();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, GoldenImageTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES" : "GL"; });

}  // namespace
}  // namespace engine
