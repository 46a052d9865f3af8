/*
 * Uses the generator through InputItemToGenerator in a freshly built level and checks what changes
 * in the slots, the inventory, the notices, the log and the save file. A test loads the level,
 * sets up parts or filled slots, uses the generator once or more and then reads the results
 * through FacilityLevel. Two log lines serve as counters: "saved" for the uses and "Get final
 * scene animate" for the starts of the cut-scene. A slot counts as filled when its object is
 * active, so tests fill or empty one by switching it.
 */
#include <gtest/gtest.h>

#include "FacilityLevel.h"
#include "engine/Register.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/facility/InteractiveGeneratorItem.h"
#include "game/items/Inventory.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/Saves.h"

namespace {

using Strings = std::vector<std::string>;

SaveData SavedRecord(const std::string& path) {
    SaveReadResult read = SaveFile::Read(path);
    EXPECT_TRUE(read) << read.error;
    // A failed read is recorded above without stopping the test; the default record keeps the
    // return from touching an empty optional.
    return read.data.value_or(SaveData{});
}

// Lets a test write a saved slot table as a brace list. Slots left out of the list have no entry
// at all, which differs from an entry set to false.
engine::OrderedMap<std::string, bool> Slots(
    std::initializer_list<std::pair<const char*, bool>> entries) {
    engine::OrderedMap<std::string, bool> map;
    for (const auto& [name, filled] : entries) map.Set(name, filled);
    return map;
}

// Looks the instance up on each call, because every test has its own level. Valid only after Load.
GeneratorInteraction& Generator() {
    return *GeneratorInteraction::Instance;
}

// Empties a slot as the cut-scene's objects come on: what the items after the last part do
// then shows whether they are looked at before the repair or after it.
class SlotEmptier : public engine::Component {
    FACILITY_COMPONENT(SlotEmptier, engine::Component)

public:
    // Set after the component has been added; while it is null, OnEnable does nothing.
    engine::GameObject* slot = nullptr;

private:
    // Runs when the object comes on. The tests put it on the inactive cut-scene object, so it
    // first runs when the repair switches that on.
    void OnEnable() override {
        if (slot) slot->SetActive(false);
    }
};

// Nothing to reflect: the slot pointer is set from test code, never from scene data.
void SlotEmptier::Reflect(engine::Reflector<SlotEmptier>&) {}
FACILITY_REGISTER_IN_PROGRAM(SlotEmptier)

TEST(Generator, CollectsEverySlotBelowItInHierarchyOrderAndTagsItself) {
    FacilityLevel level;
    level.Load();
    Strings names;
    for (const auto& slot : Generator().InteractiveItems) names.push_back(slot->gameObject().name);
    EXPECT_EQ(names, (Strings{"EnergySlot", "GearSlotA", "GearSlotB", "BeltSlot"}));
    EXPECT_EQ(level.Object("Generator").tag, "generator");
}

TEST(Generator, WarnsOfTwoSlotsWithOneNameSinceASaveKeepsOnlyOne) {
    FacilityLevel::Options options;
    // The two slots named "Slot" take different kinds, which shows that the name alone makes the
    // clash. All three are still collected.
    options.slots = {{"Slot", "Energy"}, {"Other", "Belt"}, {"Slot", "Belt"}};
    FacilityLevel level(options);
    level.Load();
    EXPECT_EQ(Generator().InteractiveItems.size(), 3u);
    EXPECT_EQ(level.LogCount("GeneratorInteraction on \"Generator\": two slots are named "
                             "\"Slot\"; a saved game restores only the first"),
              1);
}

TEST(Generator, EmptyInventorySavesShowsTheFirstUseMessageOnceAndChangesNoSlot) {
    FacilityLevel level;
    level.Load();
    ASSERT_FALSE(SaveFile::Exists(level.SavePath()));

    // Nothing is carried, yet the use still saves and still shows the first-use message; neither
    // depends on having a part.
    Generator().InputItemToGenerator();

    EXPECT_EQ(level.LogCount("saved"), 1);
    EXPECT_TRUE(SaveFile::Exists(level.SavePath()));
    EXPECT_EQ(level.ShownMessage(), "The generator needs parts.");
    // The flag is cleared in memory only after the save, so the file just written still has it
    // set.
    EXPECT_FALSE(Saves::Instanse->saveData.IsNeedMessageGenerator);
    EXPECT_TRUE(level.FilledSlots().empty());
    EXPECT_FALSE(Generator().isRepaired);
    EXPECT_EQ(level.LogCount("Get final scene animate"), 0);
    // The checklist was recalculated past the first-visit stage: every row is shown.
    EXPECT_TRUE(level.Object("Checklist/Rows/Card3").activeSelf());

    // Closing the message and using the generator again shows nothing new.
    level.Object("Menu/Message").SetActive(false);
    // The message was hidden by hand, so an empty result here means that this second use did not
    // bring it back.
    Generator().InputItemToGenerator();
    EXPECT_EQ(level.LogCount("saved"), 2);
    EXPECT_EQ(level.ShownMessage(), "");
}

TEST(Generator, FirstUseFlagIsSavedStillSetAndClearedByTheNextSave) {
    FacilityLevel level;
    level.Load();
    level.Give("Energy cell", ItemType::Energy);

    Generator().InputItemToGenerator();
    // The save precedes the use: the part is still carried and its slot empty in the file.
    SaveData first = SavedRecord(level.SavePath());
    EXPECT_TRUE(first.IsNeedMessageGenerator);
    ASSERT_EQ(first.InventoryItems.size(), 1u);
    EXPECT_EQ(first.InventoryItems[0].Name, "Energy cell");
    EXPECT_FALSE(first.GeneratorItems.at("EnergySlot"));
    // The live slot is already filled while the file read above says it is empty: the file is one
    // use behind.
    EXPECT_TRUE(level.SlotFilled("EnergySlot"));

    // This use has no part to fit; its purpose is to write out what the first one changed, namely
    // the flag, the inventory and the slot.
    Generator().InputItemToGenerator();
    SaveData second = SavedRecord(level.SavePath());
    EXPECT_FALSE(second.IsNeedMessageGenerator);
    EXPECT_TRUE(second.InventoryItems.empty());
    EXPECT_TRUE(second.GeneratorItems.at("EnergySlot"));
}

TEST(Generator, TwoPartsOfOneKindWithOneFreeSlotTheEarlierPickedGoesIn) {
    FacilityLevel level;
    level.Load();
    // The card sits between the belts to show that removing a part leaves the other items and
    // their order alone. Belt A takes the only belt slot, so Belt B stays.
    level.Give("Belt A", ItemType::Belt);
    level.Give("Access card", ItemType::AccessCardLevel1);
    level.Give("Belt B", ItemType::Belt);

    Generator().InputItemToGenerator();

    EXPECT_EQ(level.FilledSlots(), Strings{"BeltSlot"});
    EXPECT_EQ(level.HeldNames(), (Strings{"Access card", "Belt B"}));
    EXPECT_EQ(level.Notifications(), Strings{"Belt A fitted"});
}

TEST(Generator, PartsOfOneKindFillItsSlotsOneEachInListOrder) {
    FacilityLevel level;
    level.Load();
    level.Give("Gear 1", ItemType::SmallGear);
    level.Give("Gear 2", ItemType::SmallGear);
    // One gear more than the two gear slots, so the third finds none free and stays in the
    // inventory.
    level.Give("Gear 3", ItemType::SmallGear);

    Generator().InputItemToGenerator();

    EXPECT_EQ(level.FilledSlots(), (Strings{"GearSlotA", "GearSlotB"}));
    EXPECT_EQ(level.HeldNames(), Strings{"Gear 3"});
    EXPECT_EQ(level.Notifications(), (Strings{"Gear 1 fitted", "Gear 2 fitted"}));
}

TEST(Generator, TheSameDefinitionHeldTwiceLeavesOneEntryPerFreeSlot) {
    FacilityLevel level;
    level.Load();
    auto gear = level.Give("Gear", ItemType::SmallGear);
    // Three entries now share one pointer. Each fit must remove a single entry: 3 held minus 2
    // slots leaves 1, whereas removing by identity would leave none.
    Inventory::Instance->AddItem(gear);
    Inventory::Instance->AddItem(gear);

    Generator().InputItemToGenerator();

    EXPECT_EQ(level.FilledSlots(), (Strings{"GearSlotA", "GearSlotB"}));
    EXPECT_EQ(level.HeldNames(), Strings{"Gear"});
}

TEST(Generator, LastPartStartsTheCutSceneOnceThoughMoreItemsFollow) {
    FacilityLevel level;
    level.Load();
    // Fills three of the four slots directly, without a use, so that one belt is the last part
    // needed.
    Generator().InitializeInteractiveItemsOnLoad(
        Slots({{"EnergySlot", true}, {"GearSlotA", true}, {"GearSlotB", true}}));
    level.Give("Belt", ItemType::Belt);
    level.Give("Spare belt", ItemType::Belt);
    level.Give("Card", ItemType::AccessCardLevel3);

    Generator().InputItemToGenerator();

    EXPECT_TRUE(Generator().isRepaired);
    EXPECT_EQ(level.LogCount("Get final scene animate"), 1);
    // The spare belt is looked at after the repair, but its slot is full by then, so it is kept
    // along with the card.
    EXPECT_EQ(level.HeldNames(), (Strings{"Spare belt", "Card"}));
    EXPECT_TRUE(level.Object("Final/Fade").activeSelf());
    EXPECT_TRUE(level.Object("Final/CutScene").activeSelf());
    EXPECT_FALSE(level.Object("Final/Camera").activeSelf());
    EXPECT_TRUE(AnimatorBool(level, "Final", "isFinal"));

    // After the repair: every slot is full, nothing is taken, nothing restarts.
    level.Object("Final/Camera").SetActive(true);
    Generator().InputItemToGenerator();
    EXPECT_EQ(level.LogCount("Get final scene animate"), 1);
    EXPECT_EQ(level.HeldNames(), (Strings{"Spare belt", "Card"}));
    EXPECT_TRUE(level.Object("Final/Camera").activeSelf());
    // Both uses saved, so a repaired generator still saves when used.
    EXPECT_EQ(level.LogCount("saved"), 2);
}

TEST(Generator, TheLastPartRepairsAtOnceBeforeTheItemsAfterItAreLookedAt) {
    FacilityLevel level;
    level.Load();
    Generator().InitializeInteractiveItemsOnLoad(
        Slots({{"EnergySlot", true}, {"GearSlotA", true}, {"GearSlotB", true}}));
    // The cut-scene object is inactive at this point, so adding the component empties nothing yet.
    level.Object("Final/CutScene").AddComponent<SlotEmptier>().slot =
        &level.Object("Generator/BeltSlot");
    level.Give("Belt", ItemType::Belt);
    level.Give("Spare belt", ItemType::Belt);

    Generator().InputItemToGenerator();

    // The belt repaired the generator and the cut-scene's start emptied its slot; the spare
    // belt, looked at only after that, went into it. The repair did not start twice.
    EXPECT_EQ(level.LogCount("Get final scene animate"), 1);
    EXPECT_TRUE(level.SlotFilled("BeltSlot"));
    EXPECT_EQ(level.HeldNames(), Strings{});
}

TEST(Generator, RepairIsDetectedWhenTheLastItemExaminedFitsNothing) {
    FacilityLevel level;
    level.Load();
    Generator().InitializeInteractiveItemsOnLoad(Slots(
        {{"EnergySlot", true}, {"GearSlotA", true}, {"GearSlotB", true}, {"BeltSlot", true}}));
    // Loading a full generator is not a repair; the next use with any item is.
    EXPECT_FALSE(Generator().isRepaired);
    // The card fits no slot, so the completeness check has to run for every item looked at, not
    // just for one that went in.
    level.Give("Card", ItemType::AccessCardLevel1);
    Generator().InputItemToGenerator();
    EXPECT_TRUE(Generator().isRepaired);
    EXPECT_EQ(level.LogCount("Get final scene animate"), 1);
    EXPECT_EQ(level.HeldNames(), Strings{"Card"});
}

TEST(Generator, LoadingASaveWithEverySlotFilledFillsThemWithoutTheCutScene) {
    FacilityLevel level;
    SaveData saved;
    saved.GeneratorItems.Set("EnergySlot", true);
    saved.GeneratorItems.Set("GearSlotA", true);
    saved.GeneratorItems.Set("GearSlotB", true);
    saved.GeneratorItems.Set("BeltSlot", true);
    // Starts no game, so the hand-written file is in place before the save controller loads for
    // the first time.
    level.Load(false);
    ASSERT_EQ(SaveFile::Write(level.SavePath(), saved).error, "");

    Saves::Instanse->Load();
    // Several frames give a cut-scene started by mistake the time to show itself.
    level.world().Step(3);

    EXPECT_EQ(level.FilledSlots().size(), 4u);
    EXPECT_FALSE(Generator().isRepaired);
    EXPECT_EQ(level.LogCount("Get final scene animate"), 0);
    EXPECT_FALSE(level.Object("Final/Fade").activeSelf());
    EXPECT_TRUE(level.Object("Final/Camera").activeSelf());
}

TEST(Generator, LoadFillsOnlyTrueEntriesNamingASlotAndNeverEmptiesOne) {
    FacilityLevel level;
    level.Load();
    // Filled by hand, so the false entry for this slot below would show if loading could empty
    // one.
    level.Object("Generator/BeltSlot").SetActive(true);

    // Only the first entry has an effect. False entries are passed over, "NoSuchSlot" matches
    // nothing, and "gearslota" fails because names are compared with their case.
    Generator().InitializeInteractiveItemsOnLoad(Slots({{"GearSlotB", true},
                                                        {"EnergySlot", false},
                                                        {"BeltSlot", false},
                                                        {"NoSuchSlot", true},
                                                        {"gearslota", true}}));

    EXPECT_EQ(level.FilledSlots(), (Strings{"GearSlotB", "BeltSlot"}));
}

TEST(Generator, WithoutSlotsTheFirstUseWithAnItemStartsTheCutScene) {
    FacilityLevel::Options options;
    // With no slots there is none left empty, so the generator counts as complete from the start.
    options.slots.clear();
    FacilityLevel level(options);
    level.Load();

    // No item: the completeness test does not run.
    Generator().InputItemToGenerator();
    EXPECT_FALSE(Generator().isRepaired);

    // Any item will do, even one that fits nothing: looking at it is what triggers the check, and
    // it stays in the inventory.
    level.Give("Card", ItemType::AccessCardLevel2);
    Generator().InputItemToGenerator();
    EXPECT_TRUE(Generator().isRepaired);
    EXPECT_EQ(level.LogCount("Get final scene animate"), 1);
    EXPECT_EQ(level.HeldNames(), Strings{"Card"});
}

TEST(Generator, OutlineIsOffAfterCreationAndFollowsTheLookRay) {
    FacilityLevel level;
    level.Load();
    auto* outline = level.Object("Generator").GetComponent<engine::Outline>();
    // The scene text gives the generator no outline, so one must have been added in code by now;
    // the calls below need it.
    ASSERT_NE(outline, nullptr);
    EXPECT_FALSE(outline->enabled());
    Generator().SetActiveOutline(true);
    EXPECT_TRUE(outline->enabled());
    Generator().SetActiveOutline(false);
    EXPECT_FALSE(outline->enabled());
}

}  // namespace
