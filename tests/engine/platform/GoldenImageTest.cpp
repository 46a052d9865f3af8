// A few small scenes drawn on an OpenGL 3.3 and an OpenGL ES 3.0 context and compared with the
// pictures in tests/engine/platform/golden/ (drawn by GL on Mesa's llvmpipe). Tolerance: at most
// 1% of the pixels may differ, none of them by more than 48 in a channel, and a channel counts
// as differing past 2 (rounding and edge coverage vary between drivers and APIs).
// FACILITY_UPDATE_GOLDEN=1 writes the GL pictures anew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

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

// A room corner: floor, back wall, crates, the sun through a window, a lamp, a spot, fog.
SceneDraw Room() {
    SceneDraw scene;
    const glm::mat4 look = glm::rotate(glm::mat4(1.0f), glm::radians(25.0f), glm::vec3(1, 0, 0));
    scene.camera = MakeCamera({0, 4, -7}, look, 60, float(kWidth) / kHeight, 0.1f, 60);
    scene.camera.background = {0.05f, 0.05f, 0.08f, 1};
    scene.ambient = glm::vec3(0.12f);
    DirectionalLightDraw sun;
    sun.direction = {0.4f, -1, 0.5f};
    sun.intensity = 0.6f;
    scene.sun = sun;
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
    SceneDraw scene;
    const glm::mat4 look = glm::rotate(glm::mat4(1.0f), glm::radians(20.0f), glm::vec3(1, 0, 0));
    scene.camera = MakeCamera({0, 2.2f, -4}, look, 60, float(kWidth) / kHeight, 0.1f, 40);
    scene.camera.background = {0.02f, 0.02f, 0.03f, 1};
    scene.ambient = glm::vec3(0.08f);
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
    SceneDraw scene;
    const glm::mat4 look = glm::rotate(glm::mat4(1.0f), glm::radians(25.0f), glm::vec3(1, 0, 0));
    scene.camera = MakeCamera({0.6f, 2.2f, -3}, look, 50, float(kWidth) / kHeight, 0.1f, 30);
    scene.camera.background = {0.03f, 0.03f, 0.04f, 1};
    scene.ambient = glm::vec3(0.15f);
    DirectionalLightDraw sun;
    sun.direction = {-0.5f, -1, 0.6f};
    sun.intensity = 0.7f;
    scene.sun = sun;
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
        {"room-vertex-lit-final-look",
         [](Renderer& r) {
             // Light and fog at the vertices, the final look drawn by the scene's shaders.
             FrameDraw frame;
             frame.finalPass = {true, 0.6f, 0.04f, 1.2f, 0};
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
