/*
 * Checks which checklist rows are shown, ticked and in what order as the save flag, the inventory
 * and the generator's slots change. Most tests load a FacilityLevel, change that state and compare
 * the strings from Shown; one builds a small canvas of its own to measure faded and collapsed
 * rows. The controller, generator, inventory and saves are reached through static instances, so a
 * scene has to be loaded first. Using the generator refreshes the rows by itself, while a change
 * to the inventory needs a call to Recalculate.
 */
#include <gtest/gtest.h>

#include "FacilityLevel.h"
#include "engine/testing/Testing.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "game/facility/CheckListController.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/items/Inventory.h"
#include "game/items/InventoryItem.h"
#include "game/persistence/Saves.h"

namespace {

using Strings = std::vector<std::string>;

// The rows as the player sees them: on-screen order, shown ones only, "*" marking a tick.
Strings Shown(FacilityLevel& level) {
    Strings rows;
    // Reads the children in hierarchy order, which the controller changes when it moves a row. The
    // check of activeSelf looks at the row's own switch, not at its parents, and a row that passes
    // it must have a Toggle.
    for (engine::Transform* child : level.Object("Checklist/Rows").transform().Children()) {
        engine::GameObject& row = child->gameObject();
        if (!row.activeSelf()) continue;
        rows.push_back(row.name + (row.GetComponent<engine::Toggle>()->isOn() ? "*" : ""));
    }
    return rows;
}

void Recalculate() {
    CheckListController::Instance->RecalculatingCheckList();
}

// The tick is set by hand below, as a scene could set it, and recalculating must neither clear it
// nor bring up the other rows.
TEST(Checklist, NewGameShowsOnlyTheGeneratorRowWithTheTickTheSceneSet) {
    FacilityLevel level;
    level.Load();
    EXPECT_EQ(Shown(level), Strings{"FindGenerator"});

    // The first-visit stage leaves the generator row as it is, tick included.
    level.Object("Checklist/Rows/FindGenerator").GetComponent<engine::Toggle>()->SetIsOn(true);
    Recalculate();
    EXPECT_EQ(Shown(level), Strings{"FindGenerator*"});
}

TEST(Checklist, AfterTheFirstGeneratorUseEveryRowShowsWithTheGeneratorTickedAndLast) {
    FacilityLevel level;
    level.Load();
    // The inventory is empty here, so no slot is filled, yet this use still ends the first-visit
    // stage and ticks the generator row.
    GeneratorInteraction::Instance->InputItemToGenerator();
    EXPECT_EQ(Shown(level), (Strings{"RowEnergySlot", "RowGearSlotA", "RowGearSlotB", "RowBeltSlot",
                                     "Card1", "Card2", "Card3", "FindGenerator*"}));
}

TEST(Checklist, TwoSlotsOfOneKindOneFilledTicksTheFirstRowOfThatKind) {
    FacilityLevel level;
    level.Load();
    level.Give("Gear", ItemType::SmallGear);
    // One gear for two gear slots: the first row takes the tick and the second stays open, so a
    // tick stands for one filled slot and not for the whole kind.
    GeneratorInteraction::Instance->InputItemToGenerator();
    EXPECT_EQ(Shown(level), (Strings{"RowEnergySlot", "RowGearSlotA*", "RowGearSlotB",
                                     "RowBeltSlot", "Card1", "Card2", "Card3", "FindGenerator*"}));
}

TEST(Checklist, TwoSlotsOfOneKindBothFilledTickBothRowsOfThatKind) {
    FacilityLevel level;
    level.Load();
    level.Give("Gear", ItemType::SmallGear);
    // Same name and same type as the first, but it has to count as a second item and fill the
    // second slot.
    level.Give("Gear", ItemType::SmallGear);
    GeneratorInteraction::Instance->InputItemToGenerator();
    EXPECT_EQ(Shown(level), (Strings{"RowEnergySlot", "RowGearSlotA*", "RowGearSlotB*",
                                     "RowBeltSlot", "Card1", "Card2", "Card3", "FindGenerator*"}));
}

TEST(Checklist, ACardIsTickedOnlyAtTheNextRecalculationAndStaysTicked) {
    FacilityLevel level;
    level.Load();
    // Leaves the first-visit stage without using the generator, so no part gets installed and the
    // slot rows stay unticked throughout.
    Saves::Instanse->saveData.IsNeedMessageGenerator = false;
    Recalculate();
    level.Give("Card 3", ItemType::AccessCardLevel3);
    // Index 6 is the third card: four slot rows take 0 to 3, the cards 4 to 6 and the generator
    // row 7.
    EXPECT_EQ(Shown(level).at(6), "Card3");

    Recalculate();
    EXPECT_EQ(Shown(level).at(6), "Card3*");
    // Parts in the inventory tick nothing; only installed ones do.
    level.Give("Belt", ItemType::Belt);
    Recalculate();
    EXPECT_EQ(Shown(level), (Strings{"RowEnergySlot", "RowGearSlotA", "RowGearSlotB", "RowBeltSlot",
                                     "Card1", "Card2", "Card3*", "FindGenerator*"}));
}

// Done rows fade and collapse, so the list stays light and short over the view: the rows still
// to do close up at its top, and a row that is no longer done takes its room again.
TEST(Checklist, DoneRowsFadeAndCollapseSoTheListStaysShort) {
    // A bare world with three rows, each 24 high, so that the expected positions can be worked out
    // by hand. Its layout group stacks them, and doneHeight 0 makes a finished row take no room at
    // all.
    engine::testing::World world;
    const std::string row = R"({"type": "RectTransform", "sizeDelta": [200, 24]},
        {"type": "Toggle", "isOn": false}, {"type": "CanvasGroup"})";
    const std::string done = R"(, "doneAlpha": 0.3, "doneHeight": 0})";
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "SaveSystem", "components": [{"type": "Saves"}]},
        {"name": "Player", "components": [{"type": "Inventory"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "List", "components": [
            {"type": "RectTransform", "sizeDelta": [200, 300]}, {"type": "VerticalLayoutGroup"},
            {"type": "CheckListController", "ChecklistItems": ["Canvas/List/G", "Canvas/List/C",
                                                               "Canvas/List/B"]}],
         "children": [
          {"name": "G", "components": [)" +
                                row + R"(,
            {"type": "ChecklistItem", "ItemType": 11, "Toggle": "Canvas/List/G")" +
                                done + R"(]},
          {"name": "C", "components": [)" +
                                row + R"(,
            {"type": "ChecklistItem", "ItemType": 7, "Toggle": "Canvas/List/C")" +
                                done + R"(]},
          {"name": "B", "components": [)" +
                                row + R"(,
            {"type": "ChecklistItem", "ItemType": 4, "Toggle": "Canvas/List/B")" +
                                done + R"(]}]}]}]})"));
    world.Step();
    // Looks the row up and reads its rectangle at each call, so the values are those of the latest
    // layout. Read before a step, they would still be the old ones.
    const auto rect = [&](const char* name) {
        return world.Find((std::string("Canvas/List/") + name).c_str())
            ->GetComponent<engine::RectTransform>()
            ->LocalRect();
    };
    const auto alpha = [&](const char* name) {
        return world.Find((std::string("Canvas/List/") + name).c_str())
            ->GetComponent<engine::CanvasGroup>()
            ->alpha;
    };
    Saves::Instanse->saveData.IsNeedMessageGenerator = false;
    auto card = std::make_shared<InventoryItem>();
    card->ItemType = ItemType::AccessCardLevel1;
    Inventory::Instance->AddItem(card);
    Recalculate();
    world.Step();  // the layout follows at the end of the frame
    // The generator row (moved last) and the card's are done; the belt's is first and whole.
    EXPECT_FLOAT_EQ(alpha("G"), 0.3f);
    EXPECT_FLOAT_EQ(alpha("C"), 0.3f);
    EXPECT_FLOAT_EQ(alpha("B"), 1.0f);
    EXPECT_FLOAT_EQ(rect("C").size().y, 0.0f);
    EXPECT_FLOAT_EQ(rect("G").size().y, 0.0f);
    EXPECT_FLOAT_EQ(rect("B").size().y, 24.0f);
    // The order is now C, B, G. C has no height, so its top edge is the top of the stack and B
    // must start at the same y.
    const float top = rect("C").max.y;
    EXPECT_FLOAT_EQ(rect("B").max.y, top);

    // The card is removed from the list directly, so the next recalculation finds C no longer
    // done. C gets its 24 back and pushes B down by the same amount, to top - 24.
    Inventory::Instance->InventoryItems.clear();
    Recalculate();
    world.Step();
    EXPECT_FLOAT_EQ(alpha("C"), 1.0f);
    EXPECT_FLOAT_EQ(rect("C").size().y, 24.0f);
    EXPECT_FLOAT_EQ(rect("B").max.y, top - 24.0f);
}

TEST(Checklist, RecalculatingAgainGivesTheSameTicks) {
    FacilityLevel level;
    level.Load();
    level.Give("Gear", ItemType::SmallGear);
    level.Give("Energy", ItemType::Energy);
    level.Give("Card 1", ItemType::AccessCardLevel1);
    GeneratorInteraction::Instance->InputItemToGenerator();
    // A second pass starts with rows already ticked and the generator row already last, and must
    // change neither. Comparing the first pass with a written list as well keeps two equal but
    // wrong results from passing.
    const Strings once = Shown(level);
    Recalculate();
    EXPECT_EQ(Shown(level), once);
    EXPECT_EQ(once, (Strings{"RowEnergySlot*", "RowGearSlotA*", "RowGearSlotB", "RowBeltSlot",
                             "Card1*", "Card2", "Card3", "FindGenerator*"}));
}

}  // namespace
