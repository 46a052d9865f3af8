/*
 * Drives the way from the menu to the game scene and back: loading behind a progress bar, a failed
 * load, restarting, and confirming a new game. The fixture writes a small content tree to a
 * temporary directory and opens its menu scene. The tests then call the menu's components, mostly
 * through messages by name, and step frames. Hiding, showing and deleting the save happen within
 * the call itself, while the scene switch needs later frames, so checks come both before and after
 * a step.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/testing/Testing.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/MenuScript.h"
#include "game/persistence/Saves.h"

using engine::testing::World;

namespace {

// A menu and a game scene, each small; the game scene only has to exist.
class Flow : public ::testing::Test {
protected:
    // Process id plus fixture address keep the content roots of test processes running side by
    // side apart. The files have to be written before the world is built on that root and the menu
    // is loaded.
    Flow() {
        root = std::filesystem::temp_directory_path() /
               ("facility-flow-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        // Position in this list is the build index: Menu is 0 and Game is 1, so LoadLvl with 1
        // opens Game and an index of 7 has no scene.
        Write("build.json", R"({"scenes": ["Menu", "Game"]})");
        Write("scenes/Game.json", R"({"objects": [{"name": "GameRoot"}]})");
        // Restart starts inactive so that its start does not run until a test switches it on,
        // which leaves room to add a handler beforehand.
        Write("scenes/Menu.json", R"({"objects": [
            {"name": "Menu", "components": [{"type": "MenuScript"},
              {"type": "LevelLoader", "loadingScreen": "Menu/Loading", "buttons": "Menu/Buttons",
               "slider": "Menu/Loading/Bar", "loadError": "Menu/Error"}],
             "children": [{"name": "Buttons"}, {"name": "Loading", "active": false,
                           "children": [{"name": "Bar", "components": [{"type": "Slider"}]}]},
                          {"name": "Error", "active": false, "components": [{"type": "Text"}]}]},
            {"name": "SaveKeeper", "components": [{"type": "Saves"}]},
            {"name": "Restart", "active": false, "components": [{"type": "RestartButton"},
              {"type": "Button", "onClick": [{"target": "Menu", "method": "LoadLvl", "argument": 1}]}]}]})");
        world = std::make_unique<World>(root);
        EXPECT_TRUE(world->LoadSceneFile("Menu"));
    }
    // The world goes first, so nothing of it is left running on the content directory when that is
    // removed.
    ~Flow() override {
        world.reset();
        std::filesystem::remove_all(root);
    }
    // Creates missing folders and replaces an existing file, so a test can swap a scene's text
    // halfway and have the next load read the new one.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    std::filesystem::path root;
    std::unique_ptr<World> world;
};

// Progress is divided by 0.9 and capped at 1: 0.45 gives 0.5, 0.9 gives 1, and 1.0 stays at 1
// instead of reaching 1.11.
TEST_F(Flow, BarIsFullOnceTheLoadReportsNinetyPercent) {
    EXPECT_FLOAT_EQ(LevelLoader::BarValue(0.45f), 0.5f);
    EXPECT_FLOAT_EQ(LevelLoader::BarValue(0.9f), 1.0f);
    EXPECT_FLOAT_EQ(LevelLoader::BarValue(1.0f), 1.0f);
}

// Find passes over inactive objects, so a null result for the buttons means they are hidden. That
// happens inside LoadLvl, before any frame has run.
TEST_F(Flow, LoadLvlHidesTheButtonsShowsTheBarAndSwitchesScene) {
    auto* loader = world->Find("Menu")->GetComponent<LevelLoader>();
    loader->LoadLvl(1);
    EXPECT_FALSE(world->Find("Menu/Buttons"));
    ASSERT_TRUE(world->Find("Menu/Loading"));
    auto* bar = world->Find("Menu/Loading/Bar")->GetComponent<engine::Slider>();
    world->Step();
    // The first frame reports a progress of 0.3, which the bar shows as 0.3 / 0.9, about 0.333.
    // Three more frames complete the switch.
    EXPECT_NEAR(bar->value(), 0.3f / 0.9f, 1e-5f);
    world->Step(3);
    EXPECT_TRUE(world->Find("GameRoot"));
}

// A load that fails behind the bar brings the menu back and says why, on screen and in the log.
TEST_F(Flow, AFailedLoadBringsTheButtonsBackAndShowsWhy) {
    struct Case {
        int index;
        const char* reason;
    };
    // The JSON breaks off in the middle, so index 1 names a listed scene that cannot be parsed.
    // Index 7 fails differently, as it is not in the build list at all.
    Write("scenes/Game.json", R"({"objects": [{"name": )");
    for (const Case& c : {Case{1, "scenes/Game.json"}, Case{7, "build index 7"}}) {
        SCOPED_TRACE(c.index);
        // Without clearing, errors[0] in the second case would still be the message of the first.
        world->log().Clear();
        world->Find("Menu")->SendMessage("LoadLvl", c.index);
        world->Step(4);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Menu");
        EXPECT_TRUE(world->Find("Menu/Buttons"));
        EXPECT_FALSE(world->Find("Menu/Loading"));
        ASSERT_TRUE(world->Find("Menu/Error"));
        const std::string shown = world->Find("Menu/Error")->GetComponent<engine::Text>()->text;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        const auto errors = world->log().Texts(engine::LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
    // The next try starts with the message cleared.
    Write("scenes/Game.json", R"({"objects": [{"name": "GameRoot"}]})");
    // The old message has to vanish in the call that starts the new load, hence the check before
    // the step.
    world->Find("Menu")->SendMessage("LoadLvl", 1);
    EXPECT_FALSE(world->Find("Menu/Error"));
    world->Step(4);
    EXPECT_TRUE(world->Find("GameRoot"));
}

// A time scale of 0, as a paused game would leave it, must not carry over into the new scene. The
// scale is back at 1 as soon as the message returns; the scene follows one frame later.
TEST_F(Flow, PlayGameLoadsTheNextSceneAndRunsAtNormalSpeed) {
    engine::Time::SetTimeScale(0);
    world->Find("Menu")->SendMessage("PlayGame");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    world->Step();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Game");
}

// At start the restart button drops the handlers code gave it, keeps the scene's, and deletes
// the save on each click.
TEST_F(Flow, TheRestartButtonDeletesTheSaveKeepingOnlyTheScenesHandlers) {
    auto* restart = world->FindIncludingInactive("Restart");
    auto* button = restart->GetComponent<engine::Button>();
    int earlier = 0;
    // Added while the object is still inactive, so it is in place before the restart button's
    // start runs and gets dropped there.
    button->onClick.AddListener([&earlier] { ++earlier; });
    restart->SetActive(true);
    world->Step();
    // Only the existence of the file counts here, so any text will do as a save.
    std::ofstream(Saves::SaveFilePath()) << "old";
    world->log().Clear();
    button->onClick.Invoke();
    EXPECT_EQ(earlier, 0) << "the handler code added earlier is gone";
    EXPECT_FALSE(std::filesystem::exists(Saves::SaveFilePath()));
    EXPECT_TRUE(world->Find("Menu/Loading")) << "the scene's handler still runs";
    // The second click finds no file and must cope with that. The log was cleared before the first
    // click, so the exact comparison also shows that the clicks log nothing else.
    button->onClick.Invoke();
    EXPECT_EQ(world->log().Texts(), (std::vector<std::string>{"file deleted", "file doesnt exist"}));
}

// "New game" with a save on disk asks first; no deletes nothing, yes starts over. Without a save
// it starts at once.
TEST_F(Flow, NewGameAsksBeforeReplacingASave) {
    // Replaces the menu on disk and loads it again, because the constructor has already opened the
    // earlier version. This loader has no slider or error text, and its load must still complete.
    Write("scenes/Menu.json", R"({"objects": [
        {"name": "Menu", "components": [
          {"type": "LevelLoader", "loadingScreen": "Menu/Loading", "buttons": "Menu/Buttons"},
          {"type": "NewGameConfirmation", "question": "Menu/Question", "loader": "Menu"}],
         "children": [{"name": "Buttons"}, {"name": "Loading", "active": false},
                      {"name": "Question", "active": false}]},
        {"name": "SaveKeeper", "components": [{"type": "Saves"}]}]})");
    ASSERT_TRUE(world->LoadSceneFile("Menu"));
    world->Step();
    std::ofstream(Saves::SaveFilePath()) << "old";
    world->Find("Menu")->SendMessage("Ask");
    EXPECT_TRUE(world->Find("Menu/Question"));
    EXPECT_TRUE(std::filesystem::exists(Saves::SaveFilePath()));
    world->Find("Menu")->SendMessage("Cancel");
    EXPECT_FALSE(world->Find("Menu/Question"));
    EXPECT_TRUE(std::filesystem::exists(Saves::SaveFilePath()));
    EXPECT_FALSE(world->Find("Menu/Loading"));

    world->Find("Menu")->SendMessage("Ask");
    // Confirm deletes the save and starts the load in one call; the four frames then carry the
    // load through.
    world->Find("Menu")->SendMessage("Confirm");
    EXPECT_FALSE(std::filesystem::exists(Saves::SaveFilePath()));
    EXPECT_TRUE(world->Find("Menu/Loading"));
    world->Step(4);
    EXPECT_TRUE(world->Find("GameRoot"));

    // The confirmed run left no save behind, so this second visit to the menu covers the direct
    // start.
    ASSERT_TRUE(world->LoadSceneFile("Menu"));
    world->Step();
    world->Find("Menu")->SendMessage("Ask");
    EXPECT_FALSE(world->Find("Menu/Question")) << "no save: nothing to ask";
    EXPECT_TRUE(world->Find("Menu/Loading"));
}

// The save must be gone when the call returns, before a frame has run. The repeated call shows
// that a missing file is logged and not treated as a failure.
TEST_F(Flow, RestartGameDeletesTheSaveBeforeLoading) {
    std::ofstream(Saves::SaveFilePath()) << "old";
    world->Find("Menu")->SendMessage("RestartGame", 1);
    EXPECT_FALSE(std::filesystem::exists(Saves::SaveFilePath()));
    EXPECT_TRUE(world->log().Contains("file deleted"));
    world->Find("Menu")->SendMessage("RestartGame", 1);
    EXPECT_TRUE(world->log().Contains("file doesnt exist"));
}

}  // namespace
