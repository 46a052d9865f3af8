#include <gtest/gtest.h>

#include "FacilityLevel.h"
#include "engine/testing/Testing.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"
#include "game/facility/CheckListController.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/persistence/Saves.h"

namespace {

using Strings = std::vector<std::string>;

// The rows as the player sees them: on-screen order, shown ones only, "*" marking a tick.
Strings Shown(FacilityLevel& level) {
    Strings rows;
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
    GeneratorInteraction::Instance->InputItemToGenerator();
    EXPECT_EQ(Shown(level), (Strings{"RowEnergySlot", "RowGearSlotA", "RowGearSlotB", "RowBeltSlot",
                                     "Card1", "Card2", "Card3", "FindGenerator*"}));
}

TEST(Checklist, TwoSlotsOfOneKindOneFilledTicksTheFirstRowOfThatKind) {
    FacilityLevel level;
    level.Load();
    level.Give("Gear", ItemType::SmallGear);
    GeneratorInteraction::Instance->InputItemToGenerator();
    EXPECT_EQ(Shown(level), (Strings{"RowEnergySlot", "RowGearSlotA*", "RowGearSlotB",
                                     "RowBeltSlot", "Card1", "Card2", "Card3", "FindGenerator*"}));
}

TEST(Checklist, TwoSlotsOfOneKindBothFilledTickBothRowsOfThatKind) {
    FacilityLevel level;
    level.Load();
    level.Give("Gear", ItemType::SmallGear);
    level.Give("Gear", ItemType::SmallGear);
    GeneratorInteraction::Instance->InputItemToGenerator();
    EXPECT_EQ(Shown(level), (Strings{"RowEnergySlot", "RowGearSlotA*", "RowGearSlotB*",
                                     "RowBeltSlot", "Card1", "Card2", "Card3", "FindGenerator*"}));
}

TEST(Checklist, ACardIsTickedOnlyAtTheNextRecalculationAndStaysTicked) {
    FacilityLevel level;
    level.Load();
    Saves::Instanse->saveData.IsNeedMessageGenerator = false;
    Recalculate();
    level.Give("Card 3", ItemType::AccessCardLevel3);
    EXPECT_EQ(Shown(level).at(6), "Card3");

    Recalculate();
    EXPECT_EQ(Shown(level).at(6), "Card3*");
    // Parts in the inventory tick nothing; only installed ones do.
    level.Give("Belt", ItemType::Belt);
    Recalculate();
    EXPECT_EQ(Shown(level), (Strings{"RowEnergySlot", "RowGearSlotA", "RowGearSlotB", "RowBeltSlot",
                                     "Card1", "Card2", "Card3*", "FindGenerator*"}));
}

TEST(Checklist, DoneRowsFadeSoTheListStaysLightOverTheView) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "SaveSystem", "components": [{"type": "Saves"}]},
        {"name": "List", "components": [{"type": "CheckListController", "ChecklistItems": ["List/G", "List/B"]}],
         "children": [
          {"name": "G", "components": [{"type": "Toggle", "isOn": false}, {"type": "CanvasGroup"},
            {"type": "ChecklistItem", "ItemType": 11, "Toggle": "List/G", "doneAlpha": 0.3}]},
          {"name": "B", "components": [{"type": "Toggle", "isOn": false}, {"type": "CanvasGroup"},
            {"type": "ChecklistItem", "ItemType": 4, "Toggle": "List/B", "doneAlpha": 0.3}]}]}]})"));
    world.Step();
    Saves::Instanse->saveData.IsNeedMessageGenerator = false;
    Recalculate();
    EXPECT_FLOAT_EQ(world.Find("List/G")->GetComponent<engine::CanvasGroup>()->alpha, 0.3f);
    EXPECT_FLOAT_EQ(world.Find("List/B")->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
}

TEST(Checklist, RecalculatingAgainGivesTheSameTicks) {
    FacilityLevel level;
    level.Load();
    level.Give("Gear", ItemType::SmallGear);
    level.Give("Energy", ItemType::Energy);
    level.Give("Card 1", ItemType::AccessCardLevel1);
    GeneratorInteraction::Instance->InputItemToGenerator();
    const Strings once = Shown(level);
    Recalculate();
    EXPECT_EQ(Shown(level), once);
    EXPECT_EQ(once, (Strings{"RowEnergySlot*", "RowGearSlotA*", "RowGearSlotB", "RowBeltSlot",
                             "Card1*", "Card2", "Card3", "FindGenerator*"}));
}

}  // namespace
