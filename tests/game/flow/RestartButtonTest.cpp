// A restart button: its start drops the handlers code gave the button before, keeps the scene's,
// and adds the save controller's restart, so each click deletes the saved game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/GameObject.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Button.h"
#include "game/persistence/Saves.h"

namespace {

using engine::testing::World;

TEST(RestartButton, EachClickDeletesTheSaveAndTheSceneHandlersStay) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
  {"name": "SaveSystem", "components": [{"type": "Saves"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Restart", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "Canvas", "method": "LoadLvl", "argument": 1}]},
       {"type": "RestartButton"}]}]}
]})"));
    auto* button = world.Find("Canvas/Restart")->GetComponent<engine::Button>();
    int earlier = 0;
    button->onClick.AddListener([&earlier] { ++earlier; });  // before the button's start
    world.Step();
    std::ofstream(Saves::SaveFilePath()) << "a saved game";

    button->onClick.Invoke();
    EXPECT_FALSE(std::filesystem::exists(Saves::SaveFilePath()));
    EXPECT_TRUE(world.log().Contains("file deleted"));
    button->onClick.Invoke();
    EXPECT_TRUE(world.log().Contains("file doesnt exist"));
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(button->onClick.PersistentCalls().size(), 1u);
}

}  // namespace
