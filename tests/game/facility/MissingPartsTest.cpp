/*
 * Runs the generator, a door and the checklist in a level without the save controller and checks
 * that each logs an error naming its own object. The checks also show that the slot, the inventory
 * and the door's answer stay as if nothing had been used.
 */
#include <gtest/gtest.h>

#include "engine/testing/Testing.h"
#include "game/facility/CheckListController.h"
#include "game/facility/DoorLock.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/items/Inventory.h"

namespace {

// A level stripped of the save controller, the menus and the checklist: the facility's
// components report what is missing, naming their object, and change nothing.
const char* kBareLevel = R"({"objects": [
  {"name": "Player", "components": [{"type": "Inventory"}]},
  {"name": "Generator", "components": [{"type": "GeneratorInteraction"}],
   "children": [{"name": "Slot", "active": false,
                 "components": [{"type": "InteractiveGeneratorItem", "ItemType": "Belt"}]}]},
  {"name": "Door", "components": [{"type": "DoorLock", "AccessCartToOpenDoor": "AccessCardLevel3"}]},
  {"name": "Checklist", "components": [{"type": "CheckListController"}]}
]})";

// Searches error lines only, and for a part of the text, so the wording around the object's name
// may change freely.
bool LoggedErrorMentioning(engine::testing::World& world, const std::string& what) {
    for (const std::string& line : world.log().Texts(engine::LogLevel::Error))
        if (line.find(what) != std::string::npos) return true;
    return false;
}

TEST(MissingParts, AreReportedWithTheObjectAndLeaveTheLevelAsItWas) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(kBareLevel));
    world.Step();
    auto belt = std::make_shared<InventoryItem>();
    // The belt is just what the empty slot takes, so only the missing save controller can keep it
    // from going in.
    belt->ItemType = ItemType::Belt;
    Inventory::Instance->AddItem(belt);

    GeneratorInteraction::Instance->InputItemToGenerator();
    EXPECT_TRUE(LoggedErrorMentioning(world, "\"Generator\": no Saves"));
    EXPECT_FALSE(world.FindIncludingInactive("Generator/Slot")->activeSelf());
    EXPECT_EQ(Inventory::Instance->InventoryItems.size(), 1u);

    // Filled in by the call: even when the door refuses, it reports which card it wants.
    ItemType reported{};
    EXPECT_FALSE(
        world.Find("Door")->GetComponent<DoorLock>()->DoorAnimate(*Inventory::Instance, reported));
    EXPECT_EQ(reported, ItemType::AccessCardLevel3);
    EXPECT_TRUE(LoggedErrorMentioning(world, "\"Door\": no Saves"));

    CheckListController::Instance->RecalculatingCheckList();
    EXPECT_TRUE(LoggedErrorMentioning(world, "\"Checklist\": no Saves"));
}

}  // namespace
