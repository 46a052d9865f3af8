// A few small scenes drawn on an OpenGL 3.3 and an OpenGL ES 3.0 context and compared with the
// pictures in tests/engine/platform/golden/ (drawn by GL on Mesa's llvmpipe). Tolerance: at most
// 1% of the pixels may differ, none of them by more than 48 in a channel, and a channel counts
// as differing past 2 (rounding and edge coverage vary between drivers and APIs).
// FACILITY_UPDATE_GOLDEN=1 writes the GL pictures anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Bitmap.h"
#include "engine/render/Mesh.h"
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

struct GoldenCase {
    const char* name;
    std::function<void(Renderer&)> draw;
};

const std::vector<GoldenCase>& Cases() {
    static const std::vector<GoldenCase> cases{
        {"room-medium",
         [](Renderer& r) {
             r.BeginFrame({kWidth, kHeight});
             r.DrawScene(Room());
             r.DrawOverlay({});
         }},
        {"room-high",
         [](Renderer& r) {
             SceneDraw scene = Room();
             scene.quality = {2048, 9, 8};
             r.BeginFrame({kWidth, kHeight});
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
