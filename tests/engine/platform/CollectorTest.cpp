// What the running scene turns into for drawing: meshes, outlines, lights, fog, widgets.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Screen.h"
#include "engine/platform/RenderService.h"
#include "engine/platform/SceneCollector.h"
#include "engine/platform/SpriteBitmaps.h"
#include "engine/platform/UiCollector.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Outline.h"
#include "engine/render/RenderSettings.h"
#include "engine/testing/Testing.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// Every test here gets its own world over a temporary content folder and a 1600 x 1200 screen. A
// test loads a scene from JSON, usually steps the world, then lets a collector turn it into plain
// draw values that can be checked without a window.
class CollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process reuse the same path, which works because TearDown
        // deletes it after each of them.
        content = std::filesystem::temp_directory_path() /
                  ("facility-collect-" + std::to_string(::getpid()));
        std::filesystem::create_directories(content / "sprites");
        // The file exists and has a picture's name but holds plain text, so reading it fails at
        // decoding and not at finding the file. The widget test's Icon points here.
        std::ofstream(content / "sprites" / "broken.png") << "not a picture";
        world = std::make_unique<testing::World>(content);
        // Twice the 800 x 600 reference resolution of the canvases below, so one canvas unit is
        // two pixels in the widget tests.
        Screen::SetSize(1600, 1200);
    }
    void TearDown() override {
        // The world goes first, while the folder it was built on still exists.
        world.reset();
        std::filesystem::remove_all(content);
        // Fog and shadow settings are static and outlive the world. Without these two resets, a
        // scene's fog or a switched-off shadow would leak into whichever test runs next in this
        // process.
        RenderSettings::Reset();
        QualitySettings::SetShadows(true);
    }

    std::filesystem::path content;
    std::unique_ptr<testing::World> world;
    // Passed to the collectors and to nothing else in the fixture, so sprites behave the same
    // whichever collector a test builds.
    SpriteBitmaps bitmaps;
};

TEST_F(CollectorTest, MeshesLightsAndOutlinesComeFromActiveEnabledComponents) {
    world->runtime().GetService<RenderService>();  // reads each loaded scene's settings
    // The scene pairs things to draw with things to leave out. The camera's mask of 1 has only bit
    // 0 set, so it keeps layer 0 and drops OtherLayer, whose layer 3 is bit value 8. Hidden is
    // dropped for being inactive. That leaves Body and Crate, the two meshes expected below.
    ASSERT_TRUE(world->LoadScene(R"({"settings": {"render": {"fog": true, "fogMode": "Linear",
        "fogStartDistance": 2, "fogEndDistance": 9, "fogColor": [0.1, 0.2, 0.3, 1]}},
      "objects": [
      {"name": "Camera", "components": [{"type": "Camera", "cullingMask": 1}]},
      {"name": "Sun", "rotation": [90, 0, 0], "components": [
        {"type": "Light", "lightType": "Directional", "shadows": "Soft", "intensity": 0.5}]},
      {"name": "Lamp", "position": [1, 2, 3], "components": [{"type": "Light", "range": 4}]},
      {"name": "OffLamp", "active": false, "components": [{"type": "Light"}]},
      {"name": "Generator", "components": [{"type": "engine.Outline"}],
       "children": [{"name": "Body", "position": [0, 1, 0], "components": [
         {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]}]},
      {"name": "Crate", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
      {"name": "Hidden", "active": false, "components": [
        {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
      {"name": "OtherLayer", "layer": 3, "components": [
        {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]}]})"))
        << ::testing::PrintToString(world->log().Texts());
    world->Step();
    SceneCollector collector(bitmaps);

    // A view is made per camera, and this scene has one.
    auto views = collector.Collect({800, 600});
    ASSERT_EQ(views.size(), 1u);
    const SceneDraw& view = views[0];
    ASSERT_EQ(view.meshes.size(), 2u) << "inactive and culled layers are left out";
    EXPECT_TRUE(view.meshes[0].outline) << "the outline on the parent rings its child";
    // glm stores matrices by column, so column 3 is the translation. Generator has no offset of
    // its own, which leaves Body at (0, 1, 0) and also proves that entry 0 is Body and not Crate.
    EXPECT_EQ(view.meshes[0].model[3], glm::vec4(0, 1, 0, 1));
    EXPECT_FALSE(view.meshes[1].outline);
    ASSERT_TRUE(view.sun);
    // Turning the forward axis +z by 90 degrees about X gives -y. The check is a near one because
    // the sine and cosine of the turn are rounded.
    EXPECT_NEAR(view.sun->direction.y, -1, 1e-5) << "a sun turned 90 degrees about X shines down";
    EXPECT_TRUE(view.sun->shadows);
    EXPECT_FLOAT_EQ(view.sun->intensity, 0.5f);
    // The directional light goes to the view's sun and is not repeated here, and OffLamp is
    // inactive. Lamp names no lightType and still counts as a point light.
    ASSERT_EQ(view.pointLights.size(), 1u);
    EXPECT_EQ(view.pointLights[0].position, glm::vec3(1, 2, 3));
    // These values come from the scene's settings block. They arrive because RenderService was
    // fetched before LoadScene and so was there to read the scene as it loaded.
    EXPECT_EQ(view.fog.mode, FogMode::Linear);
    EXPECT_FLOAT_EQ(view.fog.end, 9);
    EXPECT_TRUE(view.shadows);

    // The pause menu's shadow switch, and the outline switched off.
    QualitySettings::SetShadows(false);
    // Only the component is switched off. Generator stays active, so Body is still drawn as mesh 0
    // and merely loses its ring.
    world->Find("Generator")->GetComponent<Outline>()->SetEnabled(false);
    // No Step lies between the switches and this call, so the collector has to read both states
    // when it collects, not keep them from the frame before.
    views = collector.Collect({800, 600});
    EXPECT_FALSE(views[0].shadows);
    EXPECT_FALSE(views[0].meshes[0].outline);
}

// A model's run over its object: its pictures with their samplers and uv sets, its highlight
// only where the object's material sets none, and a run over the whole mesh drawn whole.
TEST(SubMeshDrawTest, ARunCarriesItsPicturesHowTheyAreSampledAndItsHighlight) {
    auto mesh = std::make_shared<Mesh>();
    // Two triangles, six indices in all. The run's index count is measured against this total to
    // tell a whole mesh from a part of one.
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    // One pixel of four bytes, the smallest picture that can stand for a real one.
    const auto picture = std::make_shared<Sprite>("p", 1, 1, std::vector<unsigned char>(4, 255));
    SubMesh run;
    run.indexCount = 6;
    run.occlusionMap.picture = picture;
    run.occlusionMap.secondUv = true;
    run.occlusionMap.sampler.wrapS = TextureSampler::Wrap::Clamp;
    run.occlusionStrength = 0.5f;
    run.ownHighlight = true;
    run.specular = 0.2f;
    run.shininess = 64;
    run.metallicRoughnessMap.picture = picture;
    SpriteBitmaps bitmaps;
    MeshDraw object;
    object.mesh = mesh;
    // Set on the object so that the test can see the run turn it off.
    object.worldUv = true;

    MeshDraw draw = SubMeshDraw(object, run, bitmaps);
    EXPECT_EQ(draw.indexCount, -1) << "one run over the whole mesh is drawn whole";
    ASSERT_TRUE(draw.occlusionMap);
    EXPECT_EQ(draw.occlusionSampler.wrapS, TextureSampler::Wrap::Clamp);
    EXPECT_EQ(draw.occlusionStrength, 0.5f);
    // The whole value is compared, not one bit of it. The metallic-roughness picture, whose uv set
    // the test leaves alone, must therefore add nothing.
    EXPECT_EQ(draw.secondUv, MeshDraw::kOcclusionUv2);
    EXPECT_FALSE(draw.worldUv) << "a run with pictures of its own draws them on its own uv";
    EXPECT_EQ(draw.specular, 0.2f);
    EXPECT_EQ(draw.shininess, 64);
    // The run's highlight brings its picture along with its numbers. Further down both give way
    // together once the object sets a highlight of its own.
    EXPECT_TRUE(draw.specularMap);

    object.specular = 0.3f;  // the object's material sets a highlight: it wins
    // The run is unchanged, so the object's specular alone causes the difference. Keeping the
    // run's map here would tint the object's highlight with a picture that was made for other
    // numbers.
    draw = SubMeshDraw(object, run, bitmaps);
    EXPECT_EQ(draw.specular, 0.3f);
    EXPECT_FALSE(draw.specularMap);

    run.indexCount = 3;  // one of two runs keeps its range
    run.unlit = true;
    draw = SubMeshDraw(object, run, bitmaps);
    // Three of six indices are a real part of the mesh, so the count is passed on and not replaced
    // by -1.
    EXPECT_EQ(draw.indexCount, 3);
    EXPECT_EQ(draw.shader, ShaderKind::Unlit);
}

// Debug lines added in a frame reach every view of that frame and are gone in the next; a
// flood is cut at the limit with one warning.
TEST_F(CollectorTest, DebugLinesLastOneFrameAndAreBounded) {
    // Two cameras give two views, which shows that a line is copied to all views of the frame and
    // not used up by the first.
    ASSERT_TRUE(world->LoadScene(R"({"objects": [
      {"name": "A", "components": [{"type": "Camera"}]},
      {"name": "B", "components": [{"type": "Camera", "depth": 1}]}]})"));
    world->Step();
    SceneCollector collector(bitmaps);
    // The line is added after Step and before Collect. The order matters, because the next Step
    // ends the frame the line belongs to.
    DebugLines::Get().Add({0, 0, 0}, {1, 2, 3}, {1, 0, 0, 1});
    auto views = collector.Collect({800, 600});
    ASSERT_EQ(views.size(), 2u);
    for (const SceneDraw& view : views) {
        ASSERT_EQ(view.lines.size(), 1u);
        EXPECT_EQ(view.lines[0].to, glm::vec3(1, 2, 3));
        EXPECT_EQ(view.lines[0].colour, glm::vec4(1, 0, 0, 1));
    }
    world->Step();
    EXPECT_TRUE(collector.Collect({800, 600})[0].lines.empty());

    // Empties the log so that the count below holds only warnings caused by the flood.
    world->log().Clear();
    // Goes ten lines past the limit within a single frame. One overflowing line could not tell a
    // single warning from a warning per rejected line.
    for (size_t i = 0; i < DebugLines::kMaxLines + 10; ++i)
        DebugLines::Get().Add({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1});
    EXPECT_EQ(DebugLines::Get().Lines().size(), DebugLines::kMaxLines);
    EXPECT_EQ(world->log().Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(CollectorTest, BadRenderSettingsKeepTheDefaultAndNameTheScene) {
    // "fog" is text where a true or false belongs, while "fogDensity" is well formed. The load
    // still succeeds, and the checks below show that a bad value costs its own key and leaves its
    // neighbour in force.
    ASSERT_TRUE(world->LoadScene(R"({"settings": {"render": {"fog": "yes", "fogDensity": 0.2}},
        "objects": []})",
                                 "Cellar"));
    // The scene loaded before any drawing service existed; apply as the window would.
    world->runtime().GetService<RenderService>().OnSceneLoaded(world->runtime().activeScene());
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity, 0.2f);
    const auto warnings = world->log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Compared in full, so the scene's name, the settings path and the key are all part of what
    // the message must carry. Rewording it means changing this line too.
    EXPECT_EQ(warnings[0],
              "scene \"Cellar\": settings.render: \"fog\" has a wrong value; using the default");
}

TEST_F(CollectorTest, WidgetsDrawBySortOrderThenTreeOrderWithGroupAlphaAndScaledText) {
    // Top is written first but has sort order 5, while Hud names none, so the order in the file
    // and the order of drawing differ on purpose. Within Hud the children keep their tree order.
    ASSERT_TRUE(world->LoadScene(R"({"objects": [
      {"name": "Top", "components": [{"type": "RectTransform"},
        {"type": "Canvas", "sortOrder": 5, "referenceResolution": [800, 600]}],
       "children": [{"name": "Fade", "components": [{"type": "RectTransform"},
         {"type": "Image", "color": [0, 0, 0, 1]}]}]},
      {"name": "Hud", "components": [{"type": "RectTransform"},
        {"type": "Canvas", "referenceResolution": [800, 600]}, {"type": "CanvasGroup", "alpha": 0.5}],
       "children": [
        {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [100, 50]},
          {"type": "Image", "color": [1, 1, 1, 0.8]}]},
        {"name": "Label", "components": [{"type": "RectTransform"},
          {"type": "Text", "text": "Ключ", "fontSize": 14}]},
        {"name": "Icon", "components": [{"type": "RectTransform"},
          {"type": "Image", "sprite": "sprites/broken.png"}]},
        {"name": "Off", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Gone", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0}],
         "children": [{"name": "Invisible", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}
    ]})"))
        << ::testing::PrintToString(world->log().Texts());
    world->Step();
    UiCollector collector(bitmaps);
    const OverlayDraw overlay = collector.Collect({1600, 1200});

    // The four are Panel, Label and Icon from Hud, then Fade from Top. Off is inactive, and
    // Invisible hangs under a group whose alpha is 0.
    ASSERT_EQ(overlay.order.size(), 4u) << "inactive and fully faded widgets are left out";
    using Kind = OverlayDraw::Item::Kind;
    EXPECT_EQ(overlay.order[0].kind, Kind::Quad);
    EXPECT_EQ(overlay.order[1].kind, Kind::Text);
    EXPECT_EQ(overlay.order[2].kind, Kind::Quad);
    EXPECT_EQ(overlay.order[3].kind, Kind::Quad);
    ASSERT_EQ(overlay.quads.size(), 3u);
    // An order entry holds a kind and an index into the list of that kind. Quads and texts are
    // stored apart, and only the order list says how they interleave, so a quad must be looked up
    // through it.
    const QuadDraw& panel = overlay.quads[overlay.order[0].index];
    // 0.8 from the image times 0.5 from Hud's group gives 0.4.
    EXPECT_FLOAT_EQ(panel.color.a, 0.4f) << "the group's alpha multiplies the widget's";
    // 100 x 50 canvas units at twice the reference size, centred on the 1600 x 1200 screen.
    EXPECT_FLOAT_EQ(panel.rect.width, 200);
    EXPECT_FLOAT_EQ(panel.rect.height, 100);
    // Half of what is left over on each side: (1600 - 200) / 2 = 700, and for y below (1200 - 100)
    // / 2 = 550.
    EXPECT_FLOAT_EQ(panel.rect.x, 700);
    EXPECT_FLOAT_EQ(panel.rect.y, 550);
    EXPECT_FLOAT_EQ(overlay.texts[0].fontSize, 28) << "text scales with its canvas";

    const QuadDraw& icon = overlay.quads[overlay.order[2].index];
    // A failed picture still yields a texture, so the widget stays in the list and the mistake is
    // visible on screen.
    ASSERT_TRUE(icon.texture);
    EXPECT_EQ(icon.texture->Pixel(0, 0)[0], 255);
    EXPECT_EQ(icon.texture->Pixel(0, 0)[1], 0);
    EXPECT_EQ(icon.texture->Pixel(0, 0)[2], 255) << "an unreadable sprite shows magenta";
    // Searches for the path alone, so other warnings and the wording around it may change freely.
    bool named = false;
    for (const std::string& w : world->log().Texts(LogLevel::Warning))
        named = named || w.find("sprites/broken.png") != std::string::npos;
    EXPECT_TRUE(named);

    const QuadDraw& fade = overlay.quads[overlay.order[3].index];
    // Alpha stays at 1 because the half-transparent group sits on Hud, and Top is a separate root.
    EXPECT_EQ(fade.color, glm::vec4(0, 0, 0, 1)) << "the higher sort order draws last, on top";
}

// The widgets the player works are pictures that their state moves: the slider's fill, the
// toggle's tick, the joystick's handle.
TEST_F(CollectorTest, SliderFillToggleTickAndJoystickHandleFollowTheirState) {
    // The widgets name the objects they move by full path from the scene root, such as
    // "Canvas/Slider/Fill". Renaming or moving an object in this scene means changing those paths
    // as well.
    ASSERT_TRUE(world->LoadScene(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "RectTransform"},
        {"type": "Canvas", "referenceResolution": [800, 600]}],
       "children": [
        {"name": "Slider", "components": [{"type": "RectTransform", "sizeDelta": [200, 20]},
          {"type": "Slider", "fillRect": "Canvas/Slider/Fill", "value": 0.25}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]},
           {"type": "Image", "color": [0, 1, 0, 1]}]}]},
        {"name": "Toggle", "components": [{"type": "RectTransform"},
          {"type": "Toggle", "graphic": "Canvas/Toggle/Tick", "isOn": false}],
         "children": [{"name": "Tick", "components": [{"type": "RectTransform"},
           {"type": "Image", "color": [1, 0, 0, 1]}]}]},
        {"name": "Stick", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [100, 100],
           "sizeDelta": [100, 100]},
          {"type": "Image", "color": [0.2, 0.2, 0.2, 1]},
          {"type": "Joystick", "handle": "Canvas/Stick/Handle"}],
         "children": [{"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [40, 40]},
           {"type": "Image", "color": [1, 1, 1, 1]}]}]}]}]})"))
        << ::testing::PrintToString(world->log().Texts());
    world->Step();
    UiCollector collector(bitmaps);
    // Finds a quad by its exact colour, which works because the images looked up here all differ
    // in colour. It returns null when nothing matches. The pointer leads into the overlay's own
    // list and is good only until that overlay is assigned again.
    auto quadColored = [](const OverlayDraw& overlay, glm::vec4 color) -> const QuadDraw* {
        for (const QuadDraw& q : overlay.quads)
            if (q.color == color) return &q;
        return nullptr;
    };

    OverlayDraw overlay = collector.Collect({1600, 1200});
    const QuadDraw* fill = quadColored(overlay, {0, 1, 0, 1});
    ASSERT_TRUE(fill);
    // The bar is 200 units, or 400 pixels, wide, and the value 0.25 of that is 100.
    EXPECT_FLOAT_EQ(fill->rect.width, 100) << "a quarter of the 400-pixel bar";
    EXPECT_FALSE(quadColored(overlay, {1, 0, 0, 1})) << "the tick of a toggle that is off";
    const QuadDraw* handle = quadColored(overlay, {1, 1, 1, 1});
    ASSERT_TRUE(handle);
    // Copied out as numbers because the overlay is reassigned below, which would leave the old
    // handle pointer dangling.
    const glm::vec2 rest{handle->rect.x, handle->rect.y};

    // Drag the stick right: its handle follows, and the tick shows once the toggle is on.
    world->Find("Canvas/Toggle")->GetComponent<Toggle>()->SetIsOn(true);
    // The stick sits 100 units from the left and bottom edges, which is (200, 200) in pixels, so
    // the press lands on it. The move that follows goes 100 pixels right at the same height.
    world->input().PointerDown(0, {200, 200});
    // Press and drag get a frame each, so the joystick has taken the pointer before it sees it
    // move.
    world->Step();
    world->input().PointerMove(0, {300, 200});
    world->Step();
    // An overlay is a snapshot, so the new state shows only after collecting again.
    overlay = collector.Collect({1600, 1200});
    EXPECT_TRUE(quadColored(overlay, {1, 0, 0, 1}));
    handle = quadColored(overlay, {1, 1, 1, 1});
    ASSERT_TRUE(handle);
    // Only the direction is checked, so the handle's reach can be tuned without touching this
    // test.
    EXPECT_GT(handle->rect.x, rest.x);
    EXPECT_FLOAT_EQ(handle->rect.y, rest.y);
}

}  // namespace
}  // namespace engine
