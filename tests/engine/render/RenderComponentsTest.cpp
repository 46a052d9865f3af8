// The drawing components as content and game code use them.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/GameObject.h"
#include "engine/MeshFilter.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/testing/Testing.h"

namespace engine {
namespace {

// Exercises mesh loading, material ownership, camera projection and quality settings through a
// real world instead of mocks. The fixture writes small mesh and material files into a scratch
// folder and opens a World on it; the tests then load scenes from inline JSON and read the
// resulting components back. Screen size, stored preferences and quality overrides are static
// state that outlives a test's world, so the tests that change them also put them back. The recipe
// test at the end parses strings only and needs no fixture.
class RenderComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process reuse the same path, which is why TearDown deletes it.
        content = std::filesystem::temp_directory_path() /
                  ("facility-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(content / "meshes");
        std::filesystem::create_directories(content / "materials");
        Write("meshes/Triangle.json",
              R"({"vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 2]})");
        // Three vertices allow indices 0 to 2, so the 3 at position 2 is one past the end.
        Write("meshes/BadIndex.json",
              R"({"vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 3]})");
        Write("meshes/NotJson.json", R"({"vertices": [)");
        Write("meshes/Ragged.json", R"({"vertices": [[0, 0, 0]], "triangles": [0, 0]})");
        Write("materials/Red.json", R"({"shader": "Standard", "color": [1, 0, 0, 1]})");
        world = std::make_unique<testing::World>(content);
    }
    void TearDown() override {
        // The world goes first, so it is never alive without its content folder.
        world.reset();
        std::filesystem::remove_all(content);
    }
    void Write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the call returns. It does not create folders; the parent must already exist.
        std::ofstream(content / path) << text;
    }
    // The name is pasted into the JSON unescaped, so it must hold no quotes or backslashes. It may
    // be a primitive's name or a path below the content folder.
    bool LoadWithMesh(const std::string& mesh) {
        return world->LoadScene(
            R"({"objects": [{"name": "Thing", "components": [
            {"type": "MeshFilter", "mesh": ")" +
            mesh + R"("}, {"type": "MeshRenderer", "material": "materials/Red.json"}]}]})");
    }

    std::filesystem::path content;
    std::unique_ptr<testing::World> world;
};

TEST_F(RenderComponentsTest, MeshesComeFromPrimitiveNamesOrMeshFiles) {
    ASSERT_TRUE(LoadWithMesh("Sphere"));
    EXPECT_EQ(world->Find("Thing")->GetComponent<MeshFilter>()->mesh->name, "Sphere");

    ASSERT_TRUE(LoadWithMesh("meshes/Triangle.json"))
        << ::testing::PrintToString(world->log().Texts());
    const auto& mesh = world->Find("Thing")->GetComponent<MeshFilter>()->mesh;
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->IsValid());
    ASSERT_EQ(mesh->normals.size(), 3u);
    // The file gives no normals. The edges (0,1,0) and (1,0,0) lie in the z = 0 plane, so the
    // normal is (0,0,1) or (0,0,-1) depending on winding order; abs accepts both.
    EXPECT_NEAR(std::abs(mesh->normals[0].z), 1, 1e-6) << "normals made from the triangle";

    struct Case {
        const char* file;
        const char* problem;
    };
    for (const Case& c : {Case{"meshes/BadIndex.json", "triangles[2] is not a vertex index"},
                          Case{"meshes/NotJson.json", "not valid JSON"},
                          Case{"meshes/Ragged.json", "three indices per triangle"},
                          Case{"meshes/Missing.json", "Missing.json"}}) {
        // Without this, an error left by an earlier case could be mistaken for this one's.
        world->log().Clear();
        EXPECT_FALSE(LoadWithMesh(c.file)) << c.file;
        bool named = false;
        // File and problem must appear in the same error line, so that an author can tell which
        // file to mend.
        for (const std::string& line : world->log().Texts(LogLevel::Error))
            named = named || (line.find(c.file) != std::string::npos &&
                              line.find(c.problem) != std::string::npos);
        EXPECT_TRUE(named) << c.file << ": " << ::testing::PrintToString(world->log().Texts());
    }
}

TEST_F(RenderComponentsTest, OwnMaterialIsACopyTheSharedOneIsShared) {
    ASSERT_TRUE(world->LoadScene(R"({"objects": [
        {"name": "A", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "materials/Red.json"}]},
        {"name": "B", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "materials/Red.json"}]}]})"));
    auto* a = world->Find("A")->GetComponent<MeshRenderer>();
    auto* b = world->Find("B")->GetComponent<MeshRenderer>();
    // Pointer equality: two renderers naming one material file hold the same object.
    EXPECT_EQ(a->sharedMaterial, b->sharedMaterial);
    // The first material() call swaps A's sharedMaterial for a private copy, so blue reaches A
    // while B stays red.
    a->material().color = {0, 0, 1, 1};
    EXPECT_EQ(b->sharedMaterial->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(a->sharedMaterial->color, glm::vec4(0, 0, 1, 1));
    Material& own = a->material();
    EXPECT_EQ(&own, &a->material()) << "copied once";

    // A new material by shader name, as code makes the waypoint markers.
    auto yellow = std::make_shared<Material>("Standard");
    yellow->color = {1, 235 / 255.0f, 4 / 255.0f, 1};
    a->SetMaterial(yellow);
    a->material().color.a = 0.5f;
    // Pointer equality again: after SetMaterial, material() hands back the given object without
    // copying, so the alpha written through it shows up in yellow.
    EXPECT_EQ(a->sharedMaterial, yellow) << "a material handed over is the renderer's own";
    EXPECT_FLOAT_EQ(yellow->color.a, 0.5f);

    world->log().Clear();
    EXPECT_FALSE(Material("Legacy Shaders/Diffuse").IsUnlit());
    EXPECT_FALSE(Material("Legacy Shaders/Diffuse").IsUnlit());
    EXPECT_TRUE(Material("Unlit/Color").IsUnlit());
    // The whole list is compared: two materials with the same unknown shader give one warning, and
    // the known unlit shader adds none.
    EXPECT_EQ(world->log().Texts(LogLevel::Warning),
              std::vector<std::string>{
                  "shader \"Legacy Shaders/Diffuse\" is unknown; drawing it as \"Standard\""});
}

TEST_F(RenderComponentsTest, CameraFindsMainAndMapsWorldPointsToScreenPixels) {
    Screen::SetSize(800, 600);
    ASSERT_TRUE(world->LoadScene(R"({"objects": [
        {"name": "Spare", "components": [{"type": "Camera", "depth": 2}]},
        {"name": "Eye", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "Off", "tag": "MainCamera", "active": false, "components": [{"type": "Camera", "depth": -1}]}]})"));
    Camera* eye = world->Find("Eye")->GetComponent<Camera>();
    // Spare is active but untagged, and Off is tagged with the lowest depth but inactive, so only
    // Eye qualifies. Off is missing from allCameras as well, hence two.
    EXPECT_EQ(Camera::main(), eye);
    const auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], eye) << "lowest depth first";

    // The camera at z = -10 looks along +Z, so the origin is on its axis: half of 800 by 600 in
    // pixels, with z holding the distance of 10 in world units.
    const glm::vec3 centre = eye->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 400, 1e-3);
    EXPECT_NEAR(centre.y, 300, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    const glm::vec3 upRight = eye->WorldToScreenPoint({1, 1, 0});
    EXPECT_GT(upRight.x, 400) << "+X is right";
    EXPECT_GT(upRight.y, 300) << "+Y is up, screen origin bottom left";
    EXPECT_LT(eye->WorldToScreenPoint({0, 0, -20}).z, 0) << "behind the camera";
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST_F(RenderComponentsTest, QualityPresetAndRenderScaleArePreferencesACommandLineCanOverride) {
    // Starts from no stored preferences, so the next two checks see the defaults.
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(QualitySettings::preset(), QualityPreset::Medium);
    EXPECT_EQ(QualitySettings::renderScale(), 1.0f);

    QualitySettings::SetPreset(QualityPreset::High);
    QualitySettings::SetRenderScale(QualitySettings::kAutomatic);
    EXPECT_EQ(PlayerPrefs::GetString("quality"), "high");
    EXPECT_EQ(QualitySettings::level().shadowMapSize, 2048);
    // The automatic value comes back as stored instead of being clamped like an out-of-range
    // scale.
    EXPECT_EQ(QualitySettings::renderScale(), QualitySettings::kAutomatic);

    QualitySettings::Override(QualityPreset::Low, 0.75f);
    EXPECT_EQ(QualitySettings::preset(), QualityPreset::Low);
    EXPECT_EQ(QualitySettings::renderScale(), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("quality"), "high") << "an override is not stored";
    // Empty optionals lift both overrides, and the stored preset shows through again.
    QualitySettings::Override(std::nullopt, std::nullopt);
    EXPECT_EQ(QualitySettings::preset(), QualityPreset::High);

    // What a hand-edited file may hold.
    struct Case {
        const char* quality;
        float scale;
        QualityPreset preset;
        float expectedScale;
    };
    // An unknown name falls back to Medium. Scales are clamped on reading: 0.1 and -1 rise to the
    // minimum, 3 drops to 1.
    const Case cases[] = {{"ultra", 0.1f, QualityPreset::Medium, QualitySettings::kMinRenderScale},
                          {"low", 3.0f, QualityPreset::Low, 1.0f},
                          {"", -1.0f, QualityPreset::Medium, QualitySettings::kMinRenderScale}};
    for (const Case& c : cases) {
        PlayerPrefs::SetString("quality", c.quality);
        PlayerPrefs::SetFloat("renderScale", c.scale);
        EXPECT_EQ(QualitySettings::preset(), c.preset) << c.quality;
        EXPECT_EQ(QualitySettings::renderScale(), c.expectedScale) << c.scale;
    }
    // Name and Parse must stay inverses for these presets.
    for (QualityPreset p : {QualityPreset::Low, QualityPreset::Medium, QualityPreset::High})
        EXPECT_EQ(QualitySettings::Parse(QualitySettings::Name(p)), p);
    PlayerPrefs::DeleteAll();
}

TEST(QualityLevelRecipeTest, APresetWithFieldsChangedOrAClearError) {
    std::string error;
    // A recipe is a preset name followed by colon-separated field=value pairs.
    const auto changed = QualitySettings::ParseLevel("medium:lights=4:final=0:cell=0.5", error);
    ASSERT_TRUE(changed) << error;
    EXPECT_EQ(changed->lightsPerObject, 4);
    EXPECT_FALSE(changed->finalPass);
    EXPECT_EQ(changed->vertexLightingCell, 0.5f);
    // Fields the recipe does not mention keep the preset's values.
    EXPECT_EQ(changed->shadowMapSize, QualitySettings::Level(QualityPreset::Medium).shadowMapSize);
    EXPECT_EQ(QualitySettings::ParseLevel("high", error)->shadowTaps, 9);

    // Covers unknown presets and fields, missing values, trailing characters after a number, a
    // cell that is not a number, and an empty field between two colons.
    for (const char* bad : {"", "ultra", "medium:", "medium:lights", "medium:lights=",
                            "medium:lights=4x", "medium:glow=1", "low:cell=nan", "low::taps=1"}) {
        // Emptied so a message from the previous recipe cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(QualitySettings::ParseLevel(bad, error)) << bad;
        EXPECT_NE(error.find('"'), std::string::npos) << bad << ": " << error;
    }

    // An override stands in for the preset until cleared.
    QualitySettings::OverrideLevel(changed);
    EXPECT_EQ(QualitySettings::level().lightsPerObject, 4);
    QualitySettings::OverrideLevel(std::nullopt);
    // Compares addresses: with no override, level() returns a reference to the preset's own entry,
    // not an equal copy.
    EXPECT_EQ(&QualitySettings::level(), &QualitySettings::Level(QualitySettings::preset()));
}

}  // namespace
}  // namespace engine
