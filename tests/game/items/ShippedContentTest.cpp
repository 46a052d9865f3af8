// The player's side of the test level, built from the shipped tables, items, icons and
// notification template: what the "Game" scene holds for items and texts.

#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/items/Inventory.h"

namespace {

// The three items stand in one line at camera height, at z = 1.5, 2.2 and 2.8, so taking one
// uncovers the next. The limit of 2 matches the two slots and makes the third item the one
// refused.
const char* kLevel = R"({"objects": [
  {"name": "Localization", "components": [
    {"type": "LocalizationManager", "languageFiles": ["lang/en.xml", "lang/ru.xml"]}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Notifications", "components": [
      {"type": "NotificationHUDManager", "NotificationPanel": "HUD/Notifications",
       "NotificationPrefab": "templates/Notification.json"}]},
    {"name": "PickupButton", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "InventoryWindow", "active": false, "components": [
      {"type": "RectTransform"}, {"type": "InventoryWindow", "targetInventory": "Player"}],
     "children": [
      {"name": "Slot0", "components": [{"type": "Image"}]},
      {"name": "Slot1", "components": [{"type": "Image"}]}]}]},
  {"name": "Player", "components": [{"type": "Inventory", "inventioryMaxSize": 2,
    "PickupButton": "HUD/PickupButton", "InventoryWindow": "HUD/InventoryWindow",
    "PlayerCamera": "Player/Camera",
    "Energy": "sprites/items/energy.png", "SmallGear": "sprites/items/small_gear.png",
    "BigGear": "sprites/items/big_gear.png", "Belt": "sprites/items/belt.png",
    "Motherboard": "sprites/items/motherboard.png", "BranchPipe": "sprites/items/branch_pipe.png",
    "AccessCardLevel1": "sprites/items/access_card_1.png",
    "AccessCardLevel2": "sprites/items/access_card_2.png",
    "AccessCardLevel3": "sprites/items/access_card_3.png"}],
   "children": [{"name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "Camera"}]}]},
  {"name": "EnergyCell", "position": [0, 1.6, 1.5], "components": [
    {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "QuestItem", "item": "items/Energy.json"}]},
  {"name": "AccessCard2", "position": [0, 1.6, 2.2], "components": [
    {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "QuestItem", "item": "items/AccessCard2.json"}]},
  {"name": "Belt", "position": [0, 1.6, 2.8], "components": [
    {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "QuestItem", "item": "items/Belt.json"}]}
]})";

// The parameter is the device language; the whole level is played once for each.
class ShippedLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLevel, PicksUpInTurnWithLocalizedNotificationsUntilFull) {
    engine::testing::World world;
    // Set before the scene loads, so that the language is in place when the localization manager
    // starts.
    engine::Application::SetLanguageOverride(std::string(GetParam()));
    const bool russian = std::string(GetParam()) == "ru";
    ASSERT_TRUE(world.LoadScene(kLevel));
    world.Step();
    // The frames after the tap let the key press be handled and the camera find the next item
    // before the following use. A shorter wait could aim at an item already taken.
    const auto use = [&] {
        world.input().Tap(engine::KeyCode::E);
        world.Step(2);
    };
    // New notifications go to the front of the panel, so the first child is the latest. The panel
    // must hold at least one before this is called.
    const auto newest = [&] {
        auto& panel = world.Find("HUD/Notifications")->transform();
        return panel.Children().front()->gameObject().GetComponentInChildren<engine::Text>()->text;
    };

    use();
    // The item's name is the same in both languages; only the words around it come from the
    // language table.
    EXPECT_EQ(newest(),
              russian ? "Energy cell — в инвентаре" : "Energy cell added to the inventory");
    use();
    EXPECT_EQ(newest(), russian ? "Access card, level 2 — в инвентаре"
                                : "Access card, level 2 added to the inventory");
    // Two items are carried and the limit is 2, so this use must be refused with a message and
    // leave the belt where it is.
    use();
    EXPECT_EQ(newest(), russian ? "В инвентаре больше нет места" : "No room left in the inventory");
    EXPECT_NE(world.Find("Belt"), nullptr) << "the third item stays in the level";
    // Two pickups and one refusal make three. The refusal is announced like a pickup, and none has
    // been removed after the seven frames run so far.
    EXPECT_EQ(world.Find("HUD/Notifications")->transform().Children().size(), 3u);

    // The window is opened only now, after both pickups, so it has to catch up from the list.
    // Slot1 then shows the second item taken.
    world.input().Tap(engine::KeyCode::I);
    world.Step(2);
    auto* slot1 = world.Find("HUD/InventoryWindow/Slot1")->GetComponent<engine::Image>();
    ASSERT_TRUE(slot1->sprite);
    EXPECT_EQ(slot1->sprite->path(), "sprites/items/access_card_2.png");
    // Checked last, so that an error logged while loading content, picking up or drawing the
    // window also fails the test.
    EXPECT_TRUE(world.log().Texts(engine::LogLevel::Error).empty());
}

// The language becomes the end of each test's name, so a failure shows which one it was. Test
// names allow only letters, digits and underscores, which a value such as \"en-GB\" would break.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedLevel, ::testing::Values("en", "ru"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
