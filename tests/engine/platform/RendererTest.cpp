// Draws small scenes and overlays and checks the colours of known pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/platform/Bitmap.h"
#include "engine/platform/Font.h"
#include "tests/engine/platform/GlTestWindow.h"

namespace engine {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgb {
    int r, g, b;
};

Rgb At(const Bitmap& image, int x, int y) {
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.renderer) << gl.error; }

    // A camera at z = -5 looking along +Z at the origin.
    static SceneDraw FrontScene() {
        SceneDraw scene;
        scene.camera =
            MakeCamera({0, 0, -5}, glm::mat4(1.0f), 60, float(kWidth) / kHeight, 0.1f, 100);
        scene.camera.background = {0, 0, 0.5f, 1};
        scene.ambient = glm::vec3(0);
        scene.shadows = false;
        return scene;
    }

    static MeshDraw Cube(glm::vec3 position, glm::vec4 color,
                         ShaderKind shader = ShaderKind::Unlit) {
        MeshDraw draw;
        draw.mesh = SharedPrimitiveMesh(PrimitiveType::Cube);
        draw.model = glm::translate(glm::mat4(1.0f), position);
        draw.color = color;
        draw.shader = shader;
        return draw;
    }

    Bitmap Draw(const SceneDraw& scene, const OverlayDraw& overlay = {},
                const FrameDraw& frame = {}) {
        gl.renderer->BeginFrame({kWidth, kHeight}, frame);
        gl.renderer->DrawScene(scene);
        gl.renderer->DrawOverlay(overlay);
        Bitmap image = gl.renderer->ReadPixels();
        if (const char* dump = std::getenv("FACILITY_DUMP_PNG")) {
            std::string error;
            WritePng(std::string(dump) + "/" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                         std::to_string(dumped++) + ".png",
                     image, error);
        }
        return image;
    }
    int dumped = 0;

    testing::GlTestWindow gl{kWidth, kHeight};
};

TEST_F(RendererTest, CubesLandWhereTheCameraSeesThemInTheLeftHandedWorld) {
    SceneDraw scene = FrontScene();
    scene.meshes.push_back(Cube({-1.5f, 0, 0}, {1, 0, 0, 1}));
    scene.meshes.push_back(Cube({1.5f, 0, 0}, {0, 1, 0, 1}));
    scene.meshes.push_back(Cube({0, 1.5f, 0}, {1, 1, 0, 1}));
    const Bitmap image = Draw(scene);
    ASSERT_EQ(image.width, kWidth);
    ExpectNear(At(image, 91, 120), {255, 0, 0}, 1, "negative x is on the left");
    ExpectNear(At(image, 229, 120), {0, 255, 0}, 1, "positive x is on the right");
    ExpectNear(At(image, 160, 58), {255, 255, 0}, 1, "positive y is up");
    ExpectNear(At(image, 160, 120), {0, 0, 128}, 1, "background between them");
}

TEST_F(RendererTest, StandardShaderLightsFogsAndFacesTheSun) {
    struct Case {
        const char* name;
        std::optional<DirectionalLightDraw> sun;
        std::vector<PointLightDraw> points;
        FogDraw fog;
        Rgb expected;
    };
    DirectionalLightDraw facing;
    facing.direction = {0, 0, 1};  // travels away from the camera onto the front faces
    DirectionalLightDraw behind;
    behind.direction = {0, 0, -1};
    FogDraw thick;
    thick.mode = FogMode::Linear;
    thick.color = {0, 1, 0};
    thick.start = 0;
    thick.end = 1;
    const std::vector<Case> cases{
        {"sun on the front face", facing, {}, {}, {128, 128, 128}},
        {"sun from behind", behind, {}, {}, {0, 0, 0}},
        {"no light at all", std::nullopt, {}, {}, {0, 0, 0}},
        {"point light out of range", std::nullopt, {{{0, 0, -3}, {1, 1, 1}, 1, 1}}, {}, {0, 0, 0}},
        {"fog past its end", facing, {}, thick, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        SceneDraw scene = FrontScene();
        scene.sun = c.sun;
        scene.pointLights = c.points;
        scene.fog = c.fog;
        scene.meshes.push_back(Cube({0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, ShaderKind::Standard));
        ExpectNear(At(Draw(scene), 160, 120), c.expected, 2, c.name);
    }

    // A point light in front of the face brightens it, more when nearer.
    SceneDraw scene = FrontScene();
    scene.pointLights = {{{0, 0, -1.5f}, {1, 1, 1}, 1, 4}};
    scene.meshes.push_back(Cube({0, 0, 0}, {1, 1, 1, 1}, ShaderKind::Standard));
    const int near = At(Draw(scene), 160, 120).r;
    scene.pointLights[0].position = {0, 0, -3};
    const int far = At(Draw(scene), 160, 120).r;
    EXPECT_GT(near, far);
    EXPECT_GT(far, 0);
}

TEST_F(RendererTest, SpotLightLightsOnlyInsideItsCone) {
    // A wide wall at z = 1 and a spot at the camera looking at its middle; per pixel, and at the
    // vertices of the wall cut into cells (the cone's edge stays per pixel).
    for (const float cell : {0.0f, 1.0f}) {
        SCOPED_TRACE(cell > 0 ? "per vertex" : "per pixel");
        SceneDraw scene = FrontScene();
        scene.quality.vertexLightingCell = cell;
        MeshDraw wall = Cube({0, 0, 1}, {1, 1, 1, 1}, ShaderKind::Standard);
        wall.model = glm::scale(wall.model, {12, 12, 0.1f});
        scene.meshes.push_back(wall);
        PointLightDraw spot{{0, 0, -4}, {1, 1, 1}, 2, 20};
        spot.direction = {0, 0, 1};
        spot.spotAngle = 20;
        scene.pointLights = {spot};
        const Bitmap image = Draw(scene);
        EXPECT_GT(At(image, 160, 120).r, 100) << "the middle is in the cone";
        EXPECT_EQ(At(image, 30, 120).r, 0) << "the side is outside it";
        // The same light without a cone lights the side too.
        scene.pointLights[0].spotAngle = 0;
        EXPECT_GT(At(Draw(scene), 30, 120).r, 20);
    }
}

TEST_F(RendererTest, WhatASolidWallHidesIsNotSent) {
    SceneDraw scene = FrontScene();
    MeshDraw wall = Cube({0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
    wall.model = glm::scale(wall.model, {3, 2, 0.2f});
    scene.meshes = {wall, Cube({0, 0, 3}, {1, 0, 0, 1}), Cube({4, 0, 3}, {0, 1, 0, 1})};
    const Bitmap image = Draw(scene);
    EXPECT_EQ(gl.renderer->FrameStats().drawCalls, 2) << "the wall and the cube beside it";
    ExpectNear(At(image, 160, 120), {128, 128, 128}, 2, "the wall");
    EXPECT_GT(At(image, 266, 120).g, 200) << "the cube beside it";
    // A see-through wall hides nothing.
    scene.meshes[0].color.a = 0.5f;
    const Bitmap through = Draw(scene);
    EXPECT_EQ(gl.renderer->FrameStats().drawCalls, 3);
    EXPECT_GT(At(through, 160, 120).r, 100) << "the cube behind the wall";
}

TEST_F(RendererTest, OfALongFloorOnlyTheCellsInViewAndNotBehindAWallAreSent) {
    SceneDraw scene;
    scene.camera =
        MakeCamera({0, 1.6f, 0}, glm::mat4(1.0f), 60, float(kWidth) / kHeight, 0.1f, 100);
    scene.shadows = false;
    scene.quality.vertexLightingCell = 1;
    MeshDraw floor = Cube({0, -0.1f, 0}, {1, 1, 1, 1}, ShaderKind::Standard);
    floor.model = glm::scale(floor.model, {8, 0.2f, 80});  // as far behind the camera as ahead
    scene.meshes.push_back(floor);
    Draw(scene);
    const int open = gl.renderer->FrameStats().triangles;
    EXPECT_LT(open, 8 * 80 * 2 * 3 / 4) << "the half behind the camera is not sent";
    MeshDraw wall = Cube({0, 2, 8}, {1, 1, 1, 1}, ShaderKind::Standard);
    wall.model = glm::scale(wall.model, {20, 4, 0.4f});
    scene.meshes.push_back(wall);
    Draw(scene);
    EXPECT_LT(gl.renderer->FrameStats().triangles, open / 2) << "nor what lies behind the wall";
}

TEST_F(RendererTest, TheViewIsNotDrawnUnderRowsTheOverlayHides) {
    SceneDraw scene = FrontScene();
    MeshDraw wall = Cube({0, 0, 0}, {1, 0, 0, 1});
    wall.model = glm::scale(wall.model, {20, 20, 1});
    scene.meshes = {wall};
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        FrameDraw frame;
        frame.renderScale = scale;
        frame.hiddenTop = 40;
        frame.hiddenBottom = 20;
        const Bitmap image = Draw(scene, {}, frame);
        // Nothing covers the rows here, so they show what the view left undrawn there.
        EXPECT_EQ(At(image, 160, 10).r, 0) << "hidden at the top";
        EXPECT_EQ(At(image, 160, 230).r, 0) << "hidden at the bottom";
        for (const int row : {41, 120, 218}) EXPECT_EQ(At(image, 160, row).r, 255) << row;
    }
}

TEST_F(RendererTest, LightAtTheVerticesFollowsALampAlongALongFloor) {
    // A floor 24 long seen from above, a short-reaching lamp over one end: its eight corners
    // are all out of the lamp's reach, so only cells bring its light.
    SceneDraw scene;
    const glm::mat4 down = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0));
    scene.camera = MakeCamera({0, 14, 0}, down, 90, float(kWidth) / kHeight, 0.1f, 100);
    scene.ambient = glm::vec3(0);
    scene.shadows = false;
    scene.fog = {FogMode::Exponential, {0, 0, 0}, 0.01f, 0, 300};
    MeshDraw floor = Cube({0, -0.1f, 0}, {1, 1, 1, 1}, ShaderKind::Standard);
    floor.model = glm::scale(floor.model, {24, 0.2f, 6});
    scene.meshes.push_back(floor);
    scene.pointLights.push_back({{-6, 1, 0}, {1, 1, 1}, 2, 3});
    const Bitmap perPixel = Draw(scene);
    scene.quality.vertexLightingCell = 1;
    const Bitmap perVertex = Draw(scene);
    // 120 pixels for the 14 units from the middle to the top edge.
    const int lamp = 160 - 6 * 120 / 14, farEnd = 160 + 10 * 120 / 14;
    for (const Bitmap* image : {&perPixel, &perVertex}) {
        EXPECT_GT(At(*image, lamp, 120).r, 100) << "under the lamp";
        EXPECT_EQ(At(*image, farEnd, 120).r, 0) << "the far end";
    }
    EXPECT_NEAR(At(perVertex, lamp, 120).r, At(perPixel, lamp, 120).r, 24);
    // Only the face toward the camera (and none of the sides below it) is drawn.
    EXPECT_LE(gl.renderer->FrameStats().triangles, 24 * 6 * 2 + 2 * (24 + 6) * 2);
}

// A 4 x 2 quad facing the camera, its first uv set running 0 to 2 across it, its second 0 to 1.
std::shared_ptr<const Mesh> WideQuad() {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}};
    mesh->normals.assign(4, glm::vec3(0, 0, -1));
    mesh->uv = {{0, 0.5f}, {2, 0.5f}, {2, 0.5f}, {0, 0.5f}};
    mesh->uv2 = {{0, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0.5f}};
    mesh->triangles = {0, 3, 2, 0, 2, 1};
    mesh->MarkChanged();
    return mesh;
}

// The screen column of a point `u` (first uv set) across WideQuad seen from FrontScene.
int ColumnAt(float u) {
    const float visibleWidth = 2 * 5 * std::tan(glm::radians(30.0f)) * kWidth / kHeight;
    return static_cast<int>(std::lround(kWidth / 2.0f + (2 * u - 2) * kWidth / visibleWidth));
}

// A model's picture drawn as its sampler and uv set say: a red and a blue texel across u 0 to 2.
TEST_F(RendererTest, ModelPicturesFollowTheirSamplersAndUvSets) {
    using Wrap = TextureSampler::Wrap;
    using Filter = TextureSampler::Filter;
    const auto redBlue =
        std::make_shared<const Bitmap>(2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, mostlyRed{191, 0, 64};
    struct Case {
        const char* name;
        Wrap wrap;
        Filter mag;
        bool secondUv;
        std::vector<std::pair<float, Rgb>> expected;  // u of the first set, colour there
        bool vertexLit = false;                       // medium's light at the vertices
    };
    const std::vector<Case> cases{
        {"repeat",
         Wrap::Repeat,
         Filter::Nearest,
         false,
         {{0.2f, red}, {0.8f, blue}, {1.2f, red}, {1.8f, blue}}},
        {"clamp",
         Wrap::Clamp,
         Filter::Nearest,
         false,
         {{0.2f, red}, {0.8f, blue}, {1.2f, blue}, {1.8f, blue}}},
        {"mirrored repeat",
         Wrap::MirroredRepeat,
         Filter::Nearest,
         false,
         {{0.2f, red}, {0.8f, blue}, {1.2f, blue}, {1.8f, red}}},
        {"bilinear", Wrap::Repeat, Filter::Linear, false, {{0.375f, mostlyRed}}},
        {"second uv set",
         Wrap::Clamp,
         Filter::Nearest,
         true,
         {{0.2f, red}, {0.8f, red}, {1.2f, blue}, {1.8f, blue}}},
        {"second uv set lit at the vertices",
         Wrap::Clamp,
         Filter::Nearest,
         true,
         {{0.2f, red}, {0.8f, red}, {1.2f, blue}, {1.8f, blue}},
         true},
    };
    for (const Case& c : cases) {
        SceneDraw scene = FrontScene();
        if (c.vertexLit) scene.quality.vertexLightingCell = 1;
        MeshDraw quad;
        quad.mesh = WideQuad();
        quad.shader = ShaderKind::Unlit;
        quad.texture = redBlue;
        quad.textureSampler.wrapS = c.wrap;
        quad.textureSampler.mag = c.mag;
        quad.secondUv = c.secondUv ? MeshDraw::kTextureUv2 : 0;
        scene.meshes.push_back(quad);
        const Bitmap image = Draw(scene);
        for (const auto& [u, colour] : c.expected)
            ExpectNear(At(image, ColumnAt(u), 120), colour, 3,
                       std::string(c.name) + " at u " + std::to_string(u));
    }
}

// A model's metallic-roughness picture shapes the highlight per pixel where surfaces shine
// (the high preset): the smooth half shines, the rough half does not.
TEST_F(RendererTest, AMetallicRoughnessPictureShinesOnlyWhereSmooth) {
    SceneDraw scene = FrontScene();
    scene.pointLights = {{{0, 0, -2}, {1, 1, 1}, 1, 10}};
    MeshDraw quad;
    quad.mesh = WideQuad();
    quad.shader = ShaderKind::Standard;
    quad.color = {0.3f, 0.3f, 0.3f, 1};
    // Green is roughness: 0 on the left texel, 1 on the right; metal (blue) on both.
    quad.specularMap = std::make_shared<const Bitmap>(
        2, 1, std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 255, 255});
    quad.specularSampler.wrapS = TextureSampler::Wrap::Clamp;
    quad.specularSampler.mag = TextureSampler::Filter::Nearest;
    quad.specular = 0;  // roughness 1 by its factor: the picture alone makes it smooth
    quad.secondUv = MeshDraw::kSpecularUv2;
    scene.meshes.push_back(quad);
    const Bitmap shining = Draw(scene);
    // Just left and right of the middle, mirror images in light and view.
    const int left = At(shining, 156, 120).r, right = At(shining, 164, 120).r;
    quad.specularMap = nullptr;
    scene.meshes = {quad};
    const int matte = At(Draw(scene), 164, 120).r;
    EXPECT_GT(left, right + 60);
    EXPECT_NEAR(right, matte, 2);
}

// A normal map's scale: 0 leaves the surface flat, 1 tilts it as far as the map says.
TEST_F(RendererTest, ANormalMapTiltsAsFarAsItsScaleSays) {
    SceneDraw scene = FrontScene();
    DirectionalLightDraw facing;
    facing.direction = {0, 0, 1};
    scene.sun = facing;
    MeshDraw quad;
    quad.mesh = WideQuad();
    quad.shader = ShaderKind::Standard;
    quad.color = {0.8f, 0.8f, 0.8f, 1};
    // Every texel tilts the normal 45 degrees toward +u.
    quad.normalMap = std::make_shared<const Bitmap>(1, 1, std::vector<uint8_t>{218, 128, 218, 255});
    std::vector<int> lit;
    for (const float scale : {0.0f, 0.5f, 1.0f}) {
        quad.normalScale = scale;
        scene.meshes = {quad};
        lit.push_back(At(Draw(scene), 160, 120).r);
    }
    EXPECT_NEAR(lit[0], 204, 2) << "flat: the sun straight on";
    EXPECT_NEAR(lit[1], 182, 4) << "half the tilt";
    EXPECT_NEAR(lit[2], 144, 4) << "45 degrees";
}

TEST_F(RendererTest, PresetsDrawTheSameSceneAlike) {
    SceneDraw scene;
    const glm::mat4 down = glm::rotate(glm::mat4(1.0f), glm::radians(60.0f), glm::vec3(1, 0, 0));
    scene.camera = MakeCamera({0, 8, -5}, down, 60, float(kWidth) / kHeight, 0.1f, 100);
    DirectionalLightDraw sun;
    sun.direction = {0.3f, -1, 0.2f};
    scene.sun = sun;
    scene.fog.mode = FogMode::Exponential;
    scene.fog.density = 0.02f;
    MeshDraw floor;
    floor.mesh = SharedPrimitiveMesh(PrimitiveType::Plane);
    scene.meshes.push_back(floor);
    for (int i = 0; i < 6; ++i)
        scene.meshes.push_back(Cube({-3.0f + float(i) * 1.2f, 0.5f, float(i % 2)},
                                    {0.8f, 0.3f, 0.2f, 1}, ShaderKind::Standard));
    for (int i = 0; i < 3; ++i)
        scene.pointLights.push_back({{-3.0f + float(i) * 3, 1.5f, -1}, {1, 0.9f, 0.7f}, 1, 4});

    // Nine filtered taps of a 2048 map against one of a 1024 map: only the shadows' edges move.
    scene.quality = {2048, 9, 8};
    const Bitmap high = Draw(scene);
    scene.quality = {1024, 1, 4};
    const Bitmap medium = Draw(scene);
    int differing = 0;
    for (size_t i = 0; i < high.rgba.size(); ++i)
        if (std::abs(int(high.rgba[i]) - int(medium.rgba[i])) > 24) ++differing;
    EXPECT_LT(differing, int(high.rgba.size() / 50)) << "more than 2% of the channels differ";
}

TEST_F(RendererTest, RenderScaleDrawsTheViewSmallerAndTheOverlayAtFullSize) {
    SceneDraw scene = FrontScene();
    scene.meshes.push_back(Cube({-1.5f, 0, 0}, {1, 0, 0, 1}));
    scene.meshes.push_back(Cube({1.5f, 0, 0}, {0, 1, 0, 1}));
    OverlayDraw overlay;
    QuadDraw quad;
    quad.rect = {10, 10, 1, 1};  // one pixel: a scaled overlay would smear it
    overlay.Add(quad);
    const Bitmap full = Draw(scene, overlay);
    FrameDraw half;
    half.renderScale = 0.5f;
    const Bitmap scaled = Draw(scene, overlay, half);
    EXPECT_EQ(gl.renderer->ViewSize(), glm::ivec2(kWidth / 2, kHeight / 2));
    ASSERT_EQ(scaled.width, kWidth);
    ExpectNear(At(scaled, 91, 120), {255, 0, 0}, 1, "the cubes stay where they were");
    ExpectNear(At(scaled, 229, 120), {0, 255, 0}, 1, "the cubes stay where they were");
    ExpectNear(At(scaled, 160, 120), {0, 0, 128}, 1, "background between them");
    ExpectNear(At(scaled, 10, 10), {255, 255, 255}, 0, "the overlay pixel");
    ExpectNear(At(scaled, 11, 10), {0, 0, 128}, 0, "and nothing beside it");
    // Only the cubes' edges differ from the full-size picture.
    int differing = 0;
    for (size_t i = 0; i < full.rgba.size(); i += 4)
        if (full.rgba[i] != scaled.rgba[i] || full.rgba[i + 1] != scaled.rgba[i + 1]) ++differing;
    EXPECT_LT(differing, kWidth * kHeight / 50);
}

// A final look asked of a frame and what it makes of a grey 128 (red channel, within 2).
struct LookCase {
    const char* name;
    float vignette, grain, gamma;
    int centre, corner;
};

TEST_F(RendererTest, FinalPassDarkensCornersAddsGrainAndLiftsGamma) {
    SceneDraw scene = FrontScene();
    scene.camera.background = {0.5f, 0.5f, 0.5f, 1};
    FrameDraw frame;
    frame.finalPass.on = true;
    const LookCase cases[] = {
        {"nothing asked", 0, 0, 1, 128, 128},
        {"half vignette", 0.5f, 0, 1, 128, 64},
        {"full vignette", 1, 0, 1, 128, 0},
        {"gamma", 0, 0, 2, 181, 181},
    };
    for (const LookCase& c : cases) {
        frame.finalPass.vignette = c.vignette;
        frame.finalPass.grain = c.grain;
        frame.finalPass.gamma = c.gamma;
        const Bitmap image = Draw(scene, {}, frame);
        EXPECT_NEAR(At(image, kWidth / 2, kHeight / 2).r, c.centre, 2) << c.name;
        EXPECT_NEAR(At(image, 0, 0).r, c.corner, 2) << c.name;
    }
    // Grain: neighbours differ, the average stays.
    frame.finalPass = {true, 0, 0.2f, 1, 0};
    const Bitmap grainy = Draw(scene, {}, frame);
    int sum = 0, changes = 0;
    for (int x = 0; x < 100; ++x) {
        sum += At(grainy, x, 50).r;
        changes += At(grainy, x, 50).r != At(grainy, x + 1, 50).r ? 1 : 0;
    }
    EXPECT_NEAR(sum / 100, 128, 8);
    EXPECT_GT(changes, 50);
    EXPECT_EQ(Draw(scene, {}, frame).rgba, grainy.rgba) << "the same time, the same grain";
}

TEST_F(RendererTest, EachFrameStartsBlackOrInTheBackgroundWhateverTheLastOneLeft) {
    SceneDraw white = FrontScene();
    white.camera.background = {1, 1, 1, 1};
    const glm::vec4 grey{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        const char* name;
        bool view, clearColor, finalPass;
        float viewWidth, scale;
        Rgb left, right;  // at a quarter and three quarters across
    };
    const Case cases[] = {
        {"no view", false, true, false, 1, 1, {0, 0, 0}, {0, 0, 0}},
        {"a view that keeps the colour", true, false, false, 1, 1, {0, 0, 0}, {0, 0, 0}},
        {"a view on the left half", true, true, false, 0.5f, 1, {128, 128, 128}, {0, 0, 0}},
        {"the background drawn by the final look",
         true,
         true,
         true,
         1,
         1,
         {128, 128, 128},
         {128, 128, 128}},
        {"the final look, left half", true, true, true, 0.5f, 1, {128, 128, 128}, {0, 0, 0}},
        {"scaled, no view", false, true, false, 1, 0.5f, {0, 0, 0}, {0, 0, 0}},
        {"scaled, kept colour", true, false, true, 1, 0.5f, {0, 0, 0}, {0, 0, 0}},
        {"scaled, left half", true, true, true, 0.5f, 0.5f, {128, 128, 128}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        FrameDraw frame;
        frame.renderScale = c.scale;
        frame.finalPass.on = c.finalPass;
        Draw(white, {}, frame);
        SceneDraw scene = FrontScene();
        scene.camera.background = grey;
        scene.camera.clearColor = c.clearColor;
        scene.camera.viewport = {0, 0, c.viewWidth, 1};
        gl.renderer->BeginFrame({kWidth, kHeight}, frame);
        if (c.view) gl.renderer->DrawScene(scene);
        gl.renderer->DrawOverlay({});
        const Bitmap image = gl.renderer->ReadPixels();
        ExpectNear(At(image, kWidth / 4, kHeight / 2), c.left, 1, c.name);
        ExpectNear(At(image, kWidth * 3 / 4, kHeight / 2), c.right, 1, c.name);
    }
}

TEST_F(RendererTest, TheLightFinalLookDarkensCornersAndLiftsGammaWithoutGrain) {
    // Vignette alone per pixel, the gamma with the light: per pixel and at the vertices alike.
    SceneDraw scene = FrontScene();
    MeshDraw wall = Cube({0, 0, 5}, {0.5f, 0.5f, 0.5f, 1});
    wall.model = glm::scale(wall.model, glm::vec3(40, 40, 1));
    scene.meshes.push_back(wall);
    FrameDraw frame;
    frame.finalPass.on = true;
    frame.finalPass.full = false;
    const LookCase cases[] = {
        {"half vignette", 0.5f, 0, 1, 128, 64}, {"full vignette", 1, 0, 1, 128, 0},
        {"gamma", 0, 0, 2, 181, 181},           {"gamma and vignette", 0.5f, 0, 2, 181, 90},
        {"no grain", 0, 0.2f, 1, 128, 128},
    };
    for (float cell : {0.0f, 1.0f}) {
        scene.quality.vertexLightingCell = cell;
        for (const LookCase& c : cases) {
            frame.finalPass.vignette = c.vignette;
            frame.finalPass.grain = c.grain;
            frame.finalPass.gamma = c.gamma;
            const Bitmap image = Draw(scene, {}, frame);
            EXPECT_NEAR(At(image, kWidth / 2, kHeight / 2).r, c.centre, 2) << c.name << cell;
            EXPECT_NEAR(At(image, 0, 0).r, c.corner, 2) << c.name << cell;
            if (c.vignette == 0) {
                EXPECT_EQ(At(image, 10, 50).r, At(image, 11, 50).r) << c.name << cell;
            }
        }
    }
    // The background takes the gamma, not the vignette (no pass over the whole view for it).
    scene.meshes.clear();
    scene.camera.background = {0.5f, 0.5f, 0.5f, 1};
    frame.finalPass.vignette = 1;
    frame.finalPass.gamma = 2;
    EXPECT_NEAR(At(Draw(scene, {}, frame), 0, 0).r, 181, 2);
}

TEST_F(RendererTest, ShadowsDarkenTheFloorUnderACubeOnlyWhenOn) {
    SceneDraw scene;
    // Looking straight down from 10 units up.
    const glm::mat4 down = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0));
    scene.camera = MakeCamera({0, 10, 0}, down, 60, float(kWidth) / kHeight, 0.1f, 100);
    scene.ambient = glm::vec3(0.2f);
    DirectionalLightDraw sun;
    sun.direction = {0, -1, 0};
    sun.shadowStrength = 1;
    scene.sun = sun;
    MeshDraw floor;
    floor.mesh = SharedPrimitiveMesh(PrimitiveType::Plane);
    floor.color = {1, 1, 1, 1};
    scene.meshes.push_back(floor);
    // A small cube high over the floor's left side, its shadow straight below.
    MeshDraw cube = Cube({-3, 4, 0}, {1, 0, 0, 1}, ShaderKind::Standard);
    scene.meshes.push_back(cube);

    const glm::vec4 clip = scene.camera.projection * scene.camera.view * glm::vec4(-3, 0, 0, 1);
    const int sx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
    const int sy = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    ASSERT_NEAR(sx, 97, 3);  // clear of the cube's own image, which perspective moves left
    ASSERT_NEAR(sy, 120, 3);

    scene.shadows = true;
    const Bitmap shadowed = Draw(scene);
    scene.shadows = false;
    const Bitmap plain = Draw(scene);
    ExpectNear(At(plain, sx, sy), {255, 255, 255}, 2, "floor in full sun without shadows");
    EXPECT_LT(At(shadowed, sx, sy).r, 80) << "floor under the cube is in shadow";
    ExpectNear(At(shadowed, 200, 120), {255, 255, 255}, 2, "floor away from the cube stays lit");

    // An open mesh casts too, though its one side faces the sun (solids cast by their far
    // faces; a plane has no other).
    MeshDraw plane;
    plane.mesh = SharedPrimitiveMesh(PrimitiveType::Plane);
    plane.model = glm::scale(glm::translate(glm::mat4(1.0f), {3, 4, 2}), glm::vec3(0.1f));
    scene.meshes.push_back(plane);
    const glm::vec4 under = scene.camera.projection * scene.camera.view * glm::vec4(3, 0, 2, 1);
    const int ux = static_cast<int>((under.x / under.w * 0.5f + 0.5f) * kWidth);
    const int uy = static_cast<int>((0.5f - under.y / under.w * 0.5f) * kHeight);
    scene.shadows = true;
    EXPECT_LT(At(Draw(scene), ux, uy).r, 80) << "floor under the plane is in shadow";
}

TEST_F(RendererTest, AShadowedSpotLightCastsTheShadowOfACubeOnItsFloor) {
    SceneDraw scene;
    const glm::mat4 down = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0));
    scene.camera = MakeCamera({0, 10, 0}, down, 60, float(kWidth) / kHeight, 0.1f, 100);
    scene.ambient = glm::vec3(0.05f);
    MeshDraw floor;
    floor.mesh = SharedPrimitiveMesh(PrimitiveType::Plane);
    scene.meshes.push_back(floor);
    // The spot looks straight down from 6 up; the cube halfway down throws its shadow twice as
    // far out, at x = -2.
    scene.meshes.push_back(Cube({-1, 3, 0}, {1, 0, 0, 1}, ShaderKind::Standard));
    scene.meshes.back().model = glm::scale(scene.meshes.back().model, glm::vec3(0.5f));
    PointLightDraw spot{{0, 6, 0}, {1, 1, 1}, 3, 12};
    spot.direction = {0, -1, 0};
    spot.spotAngle = 100;
    spot.shadows = true;
    spot.shadowStrength = 1;
    scene.pointLights = {spot};

    auto screen = [&](glm::vec3 world) {
        const glm::vec4 clip = scene.camera.projection * scene.camera.view * glm::vec4(world, 1);
        return glm::ivec2((clip.x / clip.w * 0.5f + 0.5f) * kWidth,
                          (0.5f - clip.y / clip.w * 0.5f) * kHeight);
    };
    const glm::ivec2 shade = screen({-2, 0, 0}), open = screen({2, 0, 0});
    const Bitmap shadowed = Draw(scene);
    const int drawn = gl.renderer->FrameStats().drawCalls;
    EXPECT_LT(At(shadowed, shade.x, shade.y).r, 40) << "behind the cube from the spot";
    EXPECT_GT(At(shadowed, open.x, open.y).r, 120) << "the other side of the spot";
    // Without the light's shadows, with the shadows option off, or a preset without spot
    // shadows, the floor there is lit like its mirror image.
    for (const auto& [what, change] :
         std::vector<std::pair<const char*, std::function<void(SceneDraw&)>>>{
             {"light without shadows", [](SceneDraw& s) { s.pointLights[0].shadows = false; }},
             {"shadows off", [](SceneDraw& s) { s.shadows = false; }},
             {"no spot shadow map", [](SceneDraw& s) { s.quality.spotShadowMapSize = 0; }}}) {
        SceneDraw plain = scene;
        change(plain);
        const Bitmap image = Draw(plain);
        EXPECT_NEAR(At(image, shade.x, shade.y).r, At(image, open.x, open.y).r, 3) << what;
    }

    // The map is drawn again only when the light or a caster moved; a brighter light keeps it.
    scene.pointLights[0].intensity = 4;
    Draw(scene);
    EXPECT_LT(gl.renderer->FrameStats().drawCalls, drawn) << "nothing moved";
    scene.meshes[1].model = glm::scale(glm::translate(glm::mat4(1.0f), {1, 3, 0}), glm::vec3(0.5f));
    const Bitmap moved = Draw(scene);
    EXPECT_EQ(gl.renderer->FrameStats().drawCalls, drawn);
    EXPECT_LT(At(moved, open.x, open.y).r, 40) << "the shadow went with the cube";
    EXPECT_GT(At(moved, shade.x, shade.y).r, 120);
}

TEST_F(RendererTest, OutlineRingsTheHighlightedCubeOnly) {
    SceneDraw scene = FrontScene();
    MeshDraw lit = Cube({-1.5f, 0, 0}, {1, 1, 1, 1});
    lit.outline = true;
    lit.outlineColor = {1, 0, 0, 1};
    lit.outlineWidth = 12;  // 4 pixels at this height
    scene.meshes.push_back(lit);
    scene.meshes.push_back(Cube({1.5f, 0, 0}, {1, 1, 1, 1}));
    const Bitmap image = Draw(scene);
    // The left cube spans x 66..123 at y 120; the right one 197..254.
    ExpectNear(At(image, 91, 120), {255, 255, 255}, 1, "inside the highlighted cube");
    ExpectNear(At(image, 64, 120), {255, 0, 0}, 1, "just outside its left edge");
    ExpectNear(At(image, 125, 120), {255, 0, 0}, 1, "just outside its right edge");
    ExpectNear(At(image, 58, 120), {0, 0, 128}, 1, "beyond the ring");
    ExpectNear(At(image, 194, 120), {0, 0, 128}, 1, "no ring around the other cube");
}

QuadDraw Quad(ScreenRect rect, glm::vec4 color, std::shared_ptr<const Bitmap> texture = nullptr) {
    QuadDraw quad;
    quad.rect = rect;
    quad.color = color;
    quad.texture = std::move(texture);
    return quad;
}

// Debug lines: unlit, over the background, hidden where a solid is in front of them.
TEST_F(RendererTest, DebugLinesDrawUnlitAndHideBehindSolids) {
    SceneDraw scene = FrontScene();
    scene.meshes.push_back(Cube({1.5f, 0, 0}, {0, 1, 0, 1}));
    scene.lines.push_back({{-3, 0, 2}, {3, 0, 2}, {1, 0, 0, 1}});
    const Bitmap image = Draw(scene);
    // The line crosses the middle rows; one of the two is the line's.
    const auto reddest = [&](int x) {
        const Rgb a = At(image, x, kHeight / 2 - 1), b = At(image, x, kHeight / 2);
        return a.r - a.b > b.r - b.b ? a : b;
    };
    ExpectNear(reddest(115), {255, 0, 0}, 2, "the line left of the cube");
    ExpectNear(reddest(230), {0, 255, 0}, 2, "the cube in front of the line");
    ExpectNear(At(image, 115, 40), {0, 0, 128}, 2, "background away from the line");
}

TEST_F(RendererTest, OverlayBlendsClipsAndDrawsCyrillicText) {
    OverlayDraw overlay;
    overlay.Add(Quad({0, 0, 100, 100}, {1, 1, 1, 1}));
    overlay.Add(Quad({0, 0, 50, 50}, {0, 0, 0, 0.5f}));
    // Clipped to its left half.
    QuadDraw clipped = Quad({200, 0, 100, 50}, {0, 1, 0, 1});
    clipped.clip = ScreenRect{200, 0, 50, 50};
    overlay.Add(clipped);
    // A missing picture draws the placeholder.
    overlay.Add(Quad({200, 100, 40, 40}, {1, 1, 1, 1},
                     std::make_shared<const Bitmap>(Bitmap::Placeholder())));
    TextDraw label;
    label.text = "Привет";
    label.fontSize = 32;
    label.color = {1, 1, 1, 1};
    label.rect = {10, 150, 300, 60};
    overlay.Add(label);

    SceneDraw scene = FrontScene();
    scene.camera.background = {0, 0, 0, 1};
    const Bitmap image = Draw(scene, overlay);
    ExpectNear(At(image, 75, 75), {255, 255, 255}, 1, "plain white quad");
    ExpectNear(At(image, 25, 25), {128, 128, 128}, 2, "half black over white");
    ExpectNear(At(image, 225, 25), {0, 255, 0}, 1, "inside the clip");
    ExpectNear(At(image, 275, 25), {0, 0, 0}, 1, "clipped away");
    ExpectNear(At(image, 220, 120), {255, 0, 255}, 1, "placeholder picture is magenta");

    // The label has ink inside its rect and none far right of its last letter.
    int inked = 0, outside = 0;
    for (int y = 150; y < 210; ++y)
        for (int x = 10; x < 310; ++x) {
            const bool ink = At(image, x, y).r > 128;
            (x < 150 ? inked : outside) += ink ? 1 : 0;
        }
    const auto font = Font::Default();
    EXPECT_TRUE(font->HasGlyph(U'П'));
    EXPECT_GT(inked, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(font->MeasureLine("Привет", 32), 110, 25);
}

TEST_F(RendererTest, ScreenshotRoundTripsThroughPng) {
    SceneDraw scene = FrontScene();
    scene.meshes.push_back(Cube({-1.5f, 0, 0}, {1, 0, 0, 1}));
    const Bitmap image = Draw(scene);
    const auto file = std::filesystem::temp_directory_path() / "facility-renderer-test.png";
    std::string error;
    ASSERT_TRUE(WritePng(file, image, error)) << error;
    const auto back = LoadBitmapFile(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, kWidth);
    EXPECT_EQ(back->height, kHeight);
    EXPECT_EQ(back->rgba, image.rgba);
    std::filesystem::remove(file);
}

TEST_F(RendererTest, BrokenMeshIsSkippedWithAWarning) {
    auto broken = std::make_shared<Mesh>(MakePrimitiveMesh(PrimitiveType::Cube));
    broken->name = "BrokenCube";
    broken->triangles.push_back(9999);
    broken->triangles.push_back(0);
    broken->triangles.push_back(1);
    SceneDraw scene = FrontScene();
    MeshDraw draw = Cube({0, 0, 0}, {1, 0, 0, 1});
    draw.mesh = broken;
    scene.meshes.push_back(draw);
    Log::Capture capture;
    const Bitmap image = Draw(scene);
    ExpectNear(At(image, 160, 120), {0, 0, 128}, 1, "nothing drawn");
    ASSERT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(capture.Texts(LogLevel::Warning)[0].rfind("mesh \"BrokenCube\" is not drawable", 0),
              0u);
}

}  // namespace
}  // namespace engine
