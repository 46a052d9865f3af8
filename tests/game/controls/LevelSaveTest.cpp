// Saving and loading over the real level: the inventory, its quest items, the generator's
// slots and the player of the mobile controls, across a reload of the game scene.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Image.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/items/Inventory.h"
#include "game/items/QuestItem.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/Saves.h"

namespace {

using engine::KeyCode;

// Five quest items (two gears of one definition), a generator with four empty slots.
const char* kLevel = R"({"objects": [
  {"name": "SaveController", "components": [{"type": "Saves"}]},
  {"name": "Checklist", "components": [{"type": "CheckListController"}]},
  {"name": "Player", "position": [1, 0, 2], "components": [
    {"type": "CharacterController"}, {"type": "Inventory"}, {"type": "PlayerInputHandler"},
    {"type": "PlayerJoystickController"}]},
  {"name": "Items", "children": [
    {"name": "Cell", "components": [{"type": "QuestItem", "item": "items/cell.json"}]},
    {"name": "GearA", "components": [{"type": "QuestItem", "item": "items/gear.json"}]},
    {"name": "GearB", "components": [{"type": "QuestItem", "item": "items/gear.json"}]},
    {"name": "Belt", "components": [{"type": "QuestItem", "item": "items/belt.json"}]},
    {"name": "Card", "components": [{"type": "QuestItem", "item": "items/card.json"}]}]},
  {"name": "Generator", "components": [{"type": "GeneratorInteraction", "PlayerInventory": "Player"}],
   "children": [
    {"name": "SlotCell", "active": false,
     "components": [{"type": "InteractiveGeneratorItem", "ItemType": 1}]},
    {"name": "SlotGear", "active": false,
     "components": [{"type": "InteractiveGeneratorItem", "ItemType": 2}]},
    {"name": "SlotGear2", "active": false,
     "components": [{"type": "InteractiveGeneratorItem", "ItemType": 2}]},
    {"name": "SlotBelt", "active": false,
     "components": [{"type": "InteractiveGeneratorItem", "ItemType": 4}]}]}
]})";

using Entries = std::vector<std::pair<std::string, bool>>;

template <typename Map>
Entries EntriesOf(const Map& map) {
    return Entries(map.begin(), map.end());
}

class LevelSaveTest : public ::testing::Test {
protected:
    LevelSaveTest()
        : world(content.Write("items/cell.json", R"({"Name": "Cell", "ItemType": 1})")
                    .Write("items/gear.json", R"({"Name": "Шестерня ⚙", "ItemType": 2})")
                    .Write("items/belt.json", R"({"Name": "Belt", "ItemType": 4})")
                    .Write("items/card.json", R"({"Name": "Card", "ItemType": 7})")
                    .root) {}

    void StartLevel() {
        ASSERT_TRUE(world.LoadScene(kLevel, "Game"));
        world.Step();
    }
    engine::GameObject& Object(const char* path) { return *world.FindIncludingInactive(path); }
    void PickUp(const char* path) {
        Object(path).GetComponent<QuestItem>()->PickUp(*Inventory::Instance);
    }
    std::vector<InventoryItemObject> Held() const {
        return Inventory::Instance->GetConvertedItemsList();
    }
    std::vector<bool> Visible(std::initializer_list<const char*> paths) {
        std::vector<bool> states;
        for (const char* path : paths) states.push_back(Object(path).activeSelf());
        return states;
    }

    engine::testing::ContentFolder content;
    engine::testing::World world;
};

TEST_F(LevelSaveTest, ANewGameSetsEveryFirstTimeFlagAndKeepsThePlayerWhereTheSceneHasIt) {
    StartLevel();
    const SaveData& record = Saves::Instanse->saveData;
    EXPECT_TRUE(record.isMessageAudio && record.isFirstStart && record.IsNeedMessageGenerator &&
                record.IsNeedMessageDoor);
    EXPECT_TRUE(record.InventoryItems.empty());
    EXPECT_EQ(record.positions, (SavePosition{1, 0, 2}));
    EXPECT_FALSE(SaveFile::Exists(Saves::SaveFilePath()));
    EXPECT_FALSE(world.log().Contains("load"));
}

TEST_F(LevelSaveTest, TwoOfFiveTakenAndOneSlotFilledComeBackAfterAReload) {
    StartLevel();
    PickUp("Items/GearA");
    PickUp("Items/Card");
    Object("Generator/SlotGear2").SetActive(true);
    Saves::Instanse->saveData.isMessageAudio = false;
    Object("Player").transform().SetPosition({5, 0.5f, -6});
    world.input().Tap(KeyCode::Space);
    world.Step();

    const SaveReadResult saved = SaveFile::Read(Saves::SaveFilePath());
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_EQ(saved.data->InventoryItems,
              (std::vector<InventoryItemObject>{{"Шестерня ⚙", ItemType::SmallGear},
                                                {"Card", ItemType::AccessCardLevel1}}));
    EXPECT_EQ(EntriesOf(saved.data->QuestItems),
              (Entries{{"Cell", true}, {"GearB", true}, {"Belt", true}}));
    EXPECT_EQ(
        EntriesOf(saved.data->GeneratorItems),
        (Entries{
            {"SlotCell", false}, {"SlotGear", false}, {"SlotGear2", true}, {"SlotBelt", false}}));
    EXPECT_EQ(saved.data->positions, (SavePosition{5, 0.5f, -6}));

    // The game scene again, as after a death: everything comes back from the file.
    world.log().Clear();
    StartLevel();
    EXPECT_TRUE(world.log().Contains("load"));
    EXPECT_EQ(world.log().Texts(engine::LogLevel::Error), std::vector<std::string>{});
    EXPECT_EQ(world.log().Texts(engine::LogLevel::Warning), std::vector<std::string>{});
    EXPECT_EQ(Held(), saved.data->InventoryItems);
    EXPECT_EQ(Inventory::Instance->InventoryItems[0]->Name, "Шестерня ⚙");
    EXPECT_EQ(Visible({"Items/Cell", "Items/GearA", "Items/GearB", "Items/Belt", "Items/Card"}),
              (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(Visible({"Generator/SlotCell", "Generator/SlotGear", "Generator/SlotGear2",
                       "Generator/SlotBelt"}),
              (std::vector<bool>{false, false, true, false}));
    world.Step(3);  // the character's capsule follows the move rather than pulling it back
    EXPECT_EQ(Object("Player").transform().position(), glm::vec3(5, 0.5f, -6));
    EXPECT_FALSE(Saves::Instanse->saveData.isMessageAudio);
    EXPECT_TRUE(Saves::Instanse->saveData.IsNeedMessageDoor);

    // R returns to the loaded position.
    Object("Player").transform().SetPosition({0, 0, 0});
    world.input().Tap(KeyCode::R);
    world.Step();
    EXPECT_EQ(Object("Player").transform().position(), glm::vec3(5, 0.5f, -6));
}

// The save restore adds its items through the inventory, so a window already shown draws them.
TEST_F(LevelSaveTest, RestoredItemsAppearInAWindowAlreadyShown) {
    std::string level = kLevel;
    const std::string last = "]}";
    level.insert(level.rfind(last), R"(,
  {"name": "Window", "components": [{"type": "InventoryWindow", "targetInventory": "Player"}],
   "children": [{"name": "Slot0", "components": [{"type": "Image"}]},
                {"name": "Slot1", "components": [{"type": "Image"}]}]})");
    ASSERT_TRUE(world.LoadScene(level, "Game"));
    world.Step();
    ASSERT_EQ(Object("Window/Slot0").GetComponent<engine::Image>()->color, glm::vec4(0.0f));
    SaveData saved;
    saved.InventoryItems = {{"Cell", ItemType::Energy}};
    ASSERT_EQ(SaveFile::Write(Saves::SaveFilePath(), saved).error, "");
    Saves::Instanse->Load();
    ASSERT_EQ(Held(), saved.InventoryItems);
    EXPECT_EQ(Object("Window/Slot0").GetComponent<engine::Image>()->color, glm::vec4(1.0f));
    EXPECT_EQ(Object("Window/Slot1").GetComponent<engine::Image>()->color, glm::vec4(0.0f));
}

// Space in the menu (or after the ending, back in the menu) finds no level to read; the save of
// the game stays whole and the next game is the one the player left.
TEST_F(LevelSaveTest, SpaceInTheMenuLeavesTheGamesSaveAsItWas) {
    StartLevel();
    PickUp("Items/Cell");
    Saves::Instanse->Save();
    const SaveReadResult before = SaveFile::Read(Saves::SaveFilePath());
    ASSERT_TRUE(before) << before.error;

    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "SaveSystem", "components": [
        {"type": "Saves"}]}]})",
                                "Menu"));
    world.Step();
    world.input().Tap(KeyCode::Space);
    world.Step(2);
    EXPECT_EQ(SaveFile::Read(Saves::SaveFilePath()).data, before.data);
    EXPECT_EQ(world.log().Texts(engine::LogLevel::Warning).size(), 1u);

    StartLevel();
    EXPECT_EQ(Held(), (std::vector<InventoryItemObject>{{"Cell", ItemType::Energy}}));
    EXPECT_EQ(Visible({"Items/Cell", "Items/GearA", "Items/GearB", "Items/Belt", "Items/Card"}),
              (std::vector<bool>{false, true, true, true, true}));
}

// The generator saves before it takes anything: a reload gives back the parts of its latest
// use and shows its first-use message again.
TEST_F(LevelSaveTest, TheGeneratorsSaveHoldsTheStateFromBeforeItsUse) {
    StartLevel();
    PickUp("Items/Cell");
    Object("Generator").GetComponent<GeneratorInteraction>()->InputItemToGenerator();
    ASSERT_TRUE(Object("Generator/SlotCell").activeSelf());
    ASSERT_TRUE(Held().empty());
    ASSERT_FALSE(Saves::Instanse->saveData.IsNeedMessageGenerator);

    StartLevel();
    EXPECT_EQ(Held(), (std::vector<InventoryItemObject>{{"Cell", ItemType::Energy}}));
    EXPECT_FALSE(Object("Generator/SlotCell").activeSelf());
    EXPECT_FALSE(Object("Items/Cell").activeSelf());
    EXPECT_TRUE(Saves::Instanse->saveData.IsNeedMessageGenerator);
}

TEST_F(LevelSaveTest, ARestartStartsTheNextGameSceneOver) {
    StartLevel();
    PickUp("Items/Cell");
    Saves::Instanse->Save();
    Saves::Instanse->Restart();
    StartLevel();
    EXPECT_TRUE(Held().empty());
    EXPECT_TRUE(Object("Items/Cell").activeSelf());
    EXPECT_TRUE(Saves::Instanse->saveData.isMessageAudio);
}

// A save holding an item no inventory can carry would stop the restore half-way; it is
// refused whole, kept aside, and the level stays as the scene has it.
TEST_F(LevelSaveTest, ASaveTheLevelCannotTakeIsKeptAsideAndNothingOfItApplied) {
    SaveData bad;
    bad.InventoryItems = {{"Cell", ItemType::Energy}, {"Генератор", ItemType::Generator}};
    bad.QuestItems.Set("Belt", true);
    bad.GeneratorItems.Set("SlotBelt", true);
    bad.positions = {9, 9, 9};
    std::filesystem::create_directories(std::filesystem::path(Saves::SaveFilePath()).parent_path());
    ASSERT_EQ(SaveFile::Write(Saves::SaveFilePath(), bad).error, "");

    StartLevel();
    EXPECT_TRUE(Held().empty());
    EXPECT_EQ(Visible({"Items/Cell", "Items/Card"}), (std::vector<bool>{true, true}));
    EXPECT_FALSE(Object("Generator/SlotBelt").activeSelf());
    EXPECT_EQ(Object("Player").transform().position(), glm::vec3(1, 0, 2));
    EXPECT_TRUE(Saves::Instanse->saveData.isFirstStart);
    const auto errors = world.log().Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"Генератор\""), std::string::npos) << errors[0];
    EXPECT_EQ(SaveFile::Read(Saves::SaveFilePath() + ".corrupt").data, bad);
}

// A saved position the player cannot stand at is not applied: below the kill height, or over
// no floor above it (the player would fall to his death, and again after every reload). The
// player starts where the scene puts him (here beside the floor, so his own body lies under one
// of the positions) and the log says why.
TEST(LevelSavePosition, OnlyAPositionWithAFloorAboveTheKillHeightIsApplied) {
    const char* level = R"({"objects": [
  {"name": "SaveController", "components": [{"type": "Saves"}]},
  {"name": "Floor", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Volume", "position": [40, -3, 0], "components": [
    {"type": "BoxCollider", "size": [4, 1, 4], "isTrigger": true}]},
  {"name": "Player", "position": [30, 0, 0], "layer": 8, "components": [
    {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
    {"type": "Inventory"}, {"type": "PlayerInputHandler"}, {"type": "PlayerJoystickController"},
    {"type": "PlayerCharacterController", "PlayerCamera": "Player/Camera", "KillHeight": -10}],
   "children": [{"name": "Camera"}]}]})";
    struct Case {
        const char* what;
        SavePosition saved;
        const char* why;  // empty: applied
    } cases[] = {
        {"on the floor", {5, 0, -6}, ""},
        {"in the air over the floor", {-3, 4, 7}, ""},
        {"beside the level", {500, 0, 500}, "there is no floor under it above the kill height -10"},
        {"over a trigger only", {40, 0, 0}, "there is no floor under it"},
        {"over the player's own start", {30, 5, 0}, "there is no floor under it"},
        {"below the kill height", {0, -11, 0}, "its height -11 is below the kill height -10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::testing::World world;
        SaveData saved;
        saved.positions = c.saved;
        std::filesystem::create_directories(
            std::filesystem::path(Saves::SaveFilePath()).parent_path());
        ASSERT_EQ(SaveFile::Write(Saves::SaveFilePath(), saved).error, "");
        ASSERT_TRUE(world.LoadScene(level, "Game"));
        world.Step();
        // Where the player was put; the frame's gravity may have moved him down a little since.
        const glm::vec3 at = world.Find("Player")->transform().position();
        const auto warnings = world.log().Texts(engine::LogLevel::Warning);
        if (std::string(c.why).empty()) {
            EXPECT_EQ(glm::vec2(at.x, at.z), glm::vec2(c.saved.x, c.saved.z));
            EXPECT_EQ(Saves::Instanse->saveData.positions, c.saved);
            EXPECT_EQ(warnings, std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(glm::vec2(at.x, at.z), glm::vec2(30, 0));
        EXPECT_EQ(Saves::Instanse->saveData.positions, (SavePosition{30, 0, 0}));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
    }
}

}  // namespace
