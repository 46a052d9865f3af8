// The script commands that play by the on-screen controls alone: walking to an object along the
// navigation mesh with the stick, turning to one with the look area, tapping a named widget;
// and how a script names objects.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <glm/geometric.hpp>

#include "ObjectLookup.h"
#include "ScriptedRun.h"
#include "TouchBot.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Toggle.h"
#include "kit/PlayerInputHandler.h"

namespace {

// A floor with a wall across it that the way to the crate has to go round (a gap at x = 2..4), a
// gate for that gap that the navigation mesh does not know of (it is moved by physics), a
// marker behind the player and low down, and a screen of 1280 x 720 with the stick bottom left,
// the look area on the right and tick boxes: one shown, one hidden, one under a cover.
const char* kScene = R"({"settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8,
    "agentClimb": 0.3, "agentSlope": 40}},
 "objects": [
  {"name": "Floor", "position": [0, -0.1, 0], "components": [
     {"type": "BoxCollider", "size": [30, 0.2, 30]}]},
  {"name": "Wall", "position": [-4, 1, 0], "components": [
     {"type": "BoxCollider", "size": [12, 2, 0.3]}]},
  {"name": "GateWall", "position": [6, 1, 0], "components": [
     {"type": "BoxCollider", "size": [4, 2, 0.3]}]},
  {"name": "Gate", "active": false, "position": [3, 1, 0], "components": [
     {"type": "BoxCollider", "size": [2.2, 2, 0.3]},
     {"type": "Rigidbody", "isKinematic": true}]},
  {"name": "Crate", "position": [-2, 0.5, 4], "components": [
     {"type": "BoxCollider", "size": [1, 1, 1]}]},
  {"name": "Pillar", "position": [-12, 1, -12], "components": [
     {"type": "BoxCollider", "size": [1, 2, 1]}]},
  {"name": "Marker", "position": [1.5, 0.4, -9]},
  {"name": "Island", "position": [0, 5, 40]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "Look", "components": [
       {"type": "RectTransform", "anchorMin": [0.4, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image"}, {"type": "FixedTouchField"}]},
    {"name": "Stick", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [190, 190], "sizeDelta": [260, 260]},
       {"type": "Image"}, {"type": "Joystick"}]},
    {"name": "Shown", "components": [
       {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "anchoredPosition": [-150, 195], "sizeDelta": [170, 110]},
       {"type": "Image"}, {"type": "Toggle"}]},
    {"name": "Hidden", "active": false, "components": [
       {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "anchoredPosition": [-340, 70], "sizeDelta": [170, 100]},
       {"type": "Image"}, {"type": "Toggle"}]},
    {"name": "Covered", "components": [
       {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
        "anchoredPosition": [-150, -100], "sizeDelta": [170, 100]},
       {"type": "Image"}, {"type": "Toggle"}]},
    {"name": "Cover", "components": [
       {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
        "anchoredPosition": [-150, -100], "sizeDelta": [300, 200]},
       {"type": "Image"}]},
    {"name": "Menu", "components": [{"type": "RectTransform"}]}]},
  {"name": "Menus", "components": [{"type": "InGameMenuManager", "MenuRoot": "Canvas/Menu"}]},
  {"name": "SaveController", "components": [{"type": "Saves"}]},
  {"name": "Player", "position": [0, 0.05, -4], "components": [
    {"type": "CharacterController", "height": 1.8, "radius": 0.4, "center": [0, 0.9, 0]},
    {"type": "PlayerInputHandler"},
    {"type": "PlayerCharacterController", "PlayerCamera": "Player/Camera"},
    {"type": "PlayerJoystickController", "fixedJoystick": "Canvas/Stick",
     "touchField": "Canvas/Look"}],
   "children": [{"name": "Camera", "position": [0, 1.6, 0]}]}
]})";

// Each test gets a freshly loaded kScene, and Play runs one script against it. World state carries
// over between Play calls within a test, so a second script starts where the first left the
// player.
class ScriptCommandsTest : public ::testing::Test {
protected:
    // Only Menu gets a scene file here. Game is listed in build.json, but its content comes from
    // the string that Load passes in.
    ScriptCommandsTest()
        : world(content.Write("build.json", R"({"scenes": ["Menu", "Game"]})")
                    .Write("scenes/Menu.json", R"({"objects": [{"name": "Title"}]})")
                    .root) {}

    void SetUp() override { Load(kScene); }
    // Takes the scene as text, so the door test can load an edited copy of kScene. The single step
    // gives the scene one frame before a script starts.
    void Load(const std::string& scene) {
        ASSERT_TRUE(world.LoadScene(scene, "Game"));
        world.Step();
    }

    // Runs a script to its end (or a frame limit); true when every command succeeded.
    bool Play(const std::string& text, int frameLimit = 3000,
              const std::function<void(int frame)>& eachFrame = {}) {
        const auto file = world.scratch() / "test.script";
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before ScriptedRun::Load reads it.
        std::ofstream(file) << text;
        const auto run = ScriptedRun::Load(file);
        // A script that does not load returns here, leaving frames and logged as the run before
        // set them.
        if (!run) return false;
        world.runtime().SetInputSource(&run->input());
        for (frames = 0; !run->Finished() && frames < frameLimit; ++frames) {
            // The callback comes before the script's own turn, so a change it makes at frame 200
            // is in place when the script acts in frame 200.
            if (eachFrame) eachFrame(frames);
            run->BeforeFrame(world.runtime(), 1.0f / 60.0f);
            world.Step();
        }
        // run is a local and owns the input source the runtime was pointed at, so the world's own
        // source has to be put back before run is destroyed.
        world.runtime().SetInputSource(&world.input());
        logged = run->log().Texts();
        // Finished is asked as well as Succeeded, so a script cut off by the frame limit counts as
        // failed even if no command had failed by then.
        return run->Succeeded() && run->Finished();
    }

    // Finds inactive objects too, which is how a test can switch Gate on. The path must exist in
    // the loaded scene, because the result is dereferenced unchecked.
    engine::GameObject& Object(const char* path) { return *world.FindIncludingInactive(path); }
    glm::vec3 PlayerAt() { return Object("Player").transform().position(); }
    // Leaves height out: the crate's centre is at 0.5 and the player's origin near the floor,
    // which would otherwise add to the distance.
    float Horizontal(glm::vec3 a, glm::vec3 b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : logged)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::string Log() const {
        std::string all;
        for (const std::string& line : logged) all += line + "\n";
        return all;
    }

    // Must stay declared before world. Members are built in this order, and the world is
    // constructed from this folder's root; they are destroyed in reverse, so the folder outlasts
    // the world.
    engine::testing::ContentFolder content;
    engine::testing::World world;
    int frames = 0;
    std::vector<std::string> logged;  // the last run's log
};

TEST_F(ScriptCommandsTest, WalkToGoesRoundTheWallByTheStickAndStopsWithinReach) {
    ASSERT_TRUE(Play("walk-to Crate\n")) << Log();
    // With half the crate (0.5) and the capsule's radius (0.4), a player squarely touching a face
    // stands 0.9 from the centre, so 1.05 leaves 0.15 to spare.
    EXPECT_LE(Horizontal(PlayerAt(), Object("Crate").transform().position()), 1.05f);
    EXPECT_GT(frames, 60) << "walked, not moved there";
    // It faces the way it went: towards the crate from round the corner, level.
    EXPECT_GT(glm::dot(Object("Player/Camera").transform().forward(), glm::vec3(0, 0, 1)), 0.0f);

    // Starts beside the crate, beyond the wall, so the player has to cross z = 0 again to reach
    // the pillar at z = -12.
    ASSERT_TRUE(Play("walk-to Pillar 0.5\n")) << Log();
    EXPECT_LE(Horizontal(PlayerAt(), Object("Pillar").transform().position()), 1.5f);
}

TEST_F(ScriptCommandsTest, WalkToFailsNamingTheObjectAndWhereThePlayerGotStuck) {
    // The way the mesh shows runs through the gap of the gate, which it does not know of.
    Object("Gate").SetActive(true);
    // Through the gap the way is about 11 units long, round either outer end of the walls about
    // 20. The mesh therefore leads the player into the gate and not past it.
    EXPECT_FALSE(Play("walk-to Crate\n"));
    EXPECT_TRUE(Logged("walk-to Crate: stuck; the player is at (")) << Log();
    EXPECT_LT(PlayerAt().z, 0.0f) << "held by the gate";

    struct Case {
        const char* script;
        const char* says;
    };
    // Three ways to fail, each with its own message: Island lies at z = 40 while the floor ends at
    // z = 15, Nowhere matches no object, and Hidden exists but is inactive. The last message gives
    // the full path although the script used the short name.
    for (const Case& c : {Case{"walk-to Island\n", "walk-to Island: no walkable floor within"},
                          Case{"walk-to Nowhere\n", "no object \"Nowhere\" in the scene"},
                          Case{"walk-to Hidden\n", "\"Canvas/Hidden\" is inactive"}}) {
        SCOPED_TRACE(c.script);
        EXPECT_FALSE(Play(c.script));
        EXPECT_TRUE(Logged(c.says)) << Log();
    }
}

// The gap closed by a door leaf the navigation mesh knows of, and no way round.
class ScriptCommandsDoorTest : public ScriptCommandsTest {
protected:
    void SetUp() override {
        std::string scene = kScene;
        // Changes the first occurrence only. If kScene no longer holds the text, find returns npos
        // and std::string::replace throws, so an edit to kScene cannot silently leave the gap or
        // the walls as they were.
        const auto replace = [&scene](const std::string& from, const std::string& to) {
            scene.replace(scene.find(from), from.size(), to);
        };
        // The two walls now reach past the floor, which spans x = -15 to 15. GateWall covers 15 -
        // 11 = 4 to 26 and Wall covers -8.5 - 10.5 = -19 to 2, so the gap at 2..4 is the only way
        // across.
        replace(R"("name": "GateWall", "position": [6, 1, 0])",
                R"("name": "GateWall", "position": [15, 1, 0])");
        replace(R"("size": [4, 2, 0.3])", R"("size": [22, 2, 0.3])");
        replace(R"("name": "Wall", "position": [-4, 1, 0])",
                R"("name": "Wall", "position": [-8.5, 1, 0])");
        replace(R"("size": [12, 2, 0.3])", R"("size": [21, 2, 0.3])");
        // The leaf is 2.2 wide around x = 3, so it spans 1.9 to 4.1 and overlaps both walls by
        // 0.1. Centred at 1.5 with a height of 3, it stands on the floor.
        replace(R"("name": "Pillar")", R"("name": "Leaf", "position": [3, 1.5, 0], "components": [
            {"type": "BoxCollider", "size": [2.2, 3, 0.2]}, {"type": "NavMeshDoor"}]},
          {"name": "Pillar")");
        Load(scene);
    }
};

// The callback plays the door: for the first 200 frames the leaf fills the gap, then it is lifted
// out of the way while the same walk-to is still running.
TEST_F(ScriptCommandsDoorTest, WalkToWaitsAtAShutDoorAndGoesOnWhenItOpens) {
    constexpr int kOpensAt = 200;
    bool waited = false;
    ASSERT_TRUE(Play("walk-to Crate\n", 3000, [&](int frame) {
        if (frame == kOpensAt) {
            // Read before the leaf moves. If the walk had ended before this frame, the flag would
            // stay false and the test would fail.
            waited = PlayerAt().z < 0.0f;
            // At a centre height of 4.4 the leaf's lower edge is at 2.9, clear of the player's
            // 1.8.
            Object("Leaf").transform().SetPosition({3, 4.4f, 0});
        }
    })) << Log();
    EXPECT_TRUE(waited) << "on this side of the wall when the door opened";
    EXPECT_GT(frames, kOpensAt);
    EXPECT_LE(Horizontal(PlayerAt(), Object("Crate").transform().position()), 1.05f);

    // Shut for good: the walk gives up after a while, saying so.
    Object("Leaf").transform().SetPosition({3, 1.5f, 0});
    // The player now stands on the crate's side and Marker is at z = -9, so the shut leaf is
    // between them again.
    EXPECT_FALSE(Play("walk-to Marker\n"));
    // A different message from the "stuck" of the gate test: here the mesh knows of the door and
    // offers no way, while there it offered one that physics blocked.
    EXPECT_TRUE(Logged("walk-to Marker: no walkable way from (")) << Log();
}

TEST_F(ScriptCommandsTest, LookAtTurnsTheViewToAnObjectBehindWhateverTheSensitivity) {
    for (const float sensitivity : {0.2f, 0.05f, 1.0f}) {
        SCOPED_TRACE(sensitivity);
        Object("Player").GetComponent<PlayerInputHandler>()->LookSensitivity = sensitivity;
        // From the player, Marker and Crate lie about 177 degrees apart, so each change of target
        // is nearly a half turn. Looking at Crate in between matters from the second round on,
        // when the view already rests on Marker from the round before.
        ASSERT_TRUE(Play("look-at Marker\nlook-at Crate\nlook-at Marker\n")) << Log();
        const glm::vec3 view = Object("Player/Camera").transform().position();
        const glm::vec3 wanted = glm::normalize(Object("Marker").transform().position() - view);
        // The dot product of two unit vectors is the cosine of the angle between them, so a value
        // above cos(2.5 degrees) means the view is less than 2.5 degrees off. This includes the
        // pitch: Marker is about 13.5 degrees below the camera.
        EXPECT_GT(glm::dot(Object("Player/Camera").transform().forward(), wanted),
                  std::cos(glm::radians(2.5f)));
        EXPECT_LT(Horizontal(PlayerAt(), {0, 0, -4}), 0.05f) << "turned on the spot";
    }
}

TEST_F(ScriptCommandsTest, ClickObjectTapsAShownWidgetAndRefusesOneItCannotReach) {
    ASSERT_TRUE(Play("click-object Shown\n")) << Log();
    // The scene sets no state for its tick boxes and they start on, so off shows that the tap
    // arrived.
    EXPECT_FALSE(Object("Canvas/Shown").GetComponent<engine::Toggle>()->isOn());

    struct Case {
        const char* name;
        const char* says;
    };
    // Cover has the same centre as Covered, is larger (300 x 200 against 170 x 100) and comes
    // later among the canvas's children, so it lies on top of the whole box.
    for (const Case& c : {Case{"Hidden", "\"Canvas/Hidden\" is inactive"},
                          Case{"Covered", "\"Canvas/Covered\" is covered by \"Canvas/Cover\""},
                          Case{"Marker", "\"Marker\" is not a UI object"},
                          Case{"Missing", "no object \"Missing\""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Play(std::string("click-object ") + c.name + "\n"));
        EXPECT_TRUE(Logged(c.says)) << Log();
    }
    // Still in its starting state, so the refused click changed nothing underneath the cover.
    EXPECT_TRUE(Object("Canvas/Covered").GetComponent<engine::Toggle>()->isOn());
}

TEST_F(ScriptCommandsTest, WaitingCommandsWaitForTheirConditionOrFailSayingWhatIsStill) {
    // Both conditions already hold, so neither command may use up its waiting time; the run has to
    // end in under 3 frames.
    EXPECT_TRUE(Play("wait-scene Game\nwait-active Hidden no\n"));
    EXPECT_LT(frames, 3);
    EXPECT_FALSE(Play("wait-active Hidden yes 0.5\n"));
    EXPECT_TRUE(Logged("\"Hidden\" is still inactive")) << Log();
    // Half a second at the 1/60 s that Play passes for each frame is 30 frames.
    EXPECT_NEAR(frames, 30, 2);
    // wait-log takes its time limit first, because the rest of the line, spaces included, is the
    // text to look for.
    EXPECT_FALSE(Play("wait-log 0.2 no such line\n"));
    EXPECT_TRUE(Logged("the log has had no line \"no such line\"")) << Log();
    EXPECT_FALSE(Play("wait-scene Menu 0.2\n"));
    EXPECT_TRUE(Logged("the active scene is still \"Game\", not \"Menu\"")) << Log();
}

TEST_F(ScriptCommandsTest, AMonkeyTouchesEverythingButAQuitButtonAndLetsGoAtTheEnd) {
    // The shown tick box plays the quit button.
    Object("Canvas/Shown").name = "Quit";
    // The limit of 7000 frames lies above the 6000 asked for, so the monkey can end by itself;
    // being cut off would make Play return false.
    ASSERT_TRUE(Play("monkey 6000 3\n", 7000)) << Log();
    EXPECT_NEAR(frames, 6000, 3);
    // The rename changed the path too, so the box is looked up as Canvas/Quit from here on. It
    // starts on, and a single tap would have switched it off.
    EXPECT_TRUE(Object("Canvas/Quit").GetComponent<engine::Toggle>()->isOn()) << "never tapped";
    EXPECT_GT(Horizontal(PlayerAt(), {0, 0, -4}), 0.5f) << "the stick and keys walked";
    world.Step(2);
    EXPECT_EQ(world.runtime().input().touchCount(), 0) << "every finger lifted";
}

TEST(ObjectLookup, APathItsEndOrAUniqueNameFindsOneObjectAndAmbiguityIsAnError) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
      {"name": "Player", "children": [{"name": "Camera"}]},
      {"name": "Rig", "children": [{"name": "Camera"}, {"name": "Player"}]},
      {"name": "Doors", "children": [
        {"name": "Door1", "children": [{"name": "Leaf"}]},
        {"name": "Door2", "children": [{"name": "Leaf"}]}]}]})"));
    struct Case {
        const char* name;
        const char* path;  // nullptr: an error containing `says`
        const char* says;
    };
    // The name has to match whole path segments: "oor1/Leaf" is a textual ending of
    // Doors/Door1/Leaf and still finds nothing. Camera is ambiguous because neither of the two is
    // a root object, unlike Player, and an empty name matches no object.
    for (const Case& c :
         {Case{"Doors/Door1/Leaf", "Doors/Door1/Leaf", ""},
          Case{"Door2/Leaf", "Doors/Door2/Leaf", ""},
          Case{"Player", "Player", ""},  // the root's path wins over Rig/Player
          Case{"Rig/Player", "Rig/Player", ""},
          Case{"Leaf", nullptr, "\"Leaf\" names 2 objects (Doors/Door1/Leaf, Doors/Door2/Leaf)"},
          Case{"Camera", nullptr, "names 2 objects"}, Case{"oor1/Leaf", nullptr, "no object"},
          Case{"", nullptr, "no object"}}) {
        SCOPED_TRACE(c.name);
        const ObjectLookup found = ObjectLookup::Find(world.runtime(), c.name);
        if (c.path) {
            ASSERT_NE(found.object, nullptr) << found.problem;
            EXPECT_EQ(found.object->Path(), c.path);
        } else {
            EXPECT_EQ(found.object, nullptr);
            EXPECT_NE(found.problem.find(c.says), std::string::npos) << found.problem;
        }
    }
}

}  // namespace
