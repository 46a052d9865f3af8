/*
 * Uses doors and the crane console and checks the result in animator flags, sounds, messages and
 * held items. Most tests call the lock or console directly through OpenDoor and StartCrane, which
 * pass the shared inventory; two go through the player's E key instead. A use answers two things,
 * whether it worked and which access it asks for, and the second is filled in on refusal too. The
 * first door use also shows a message, guarded by a flag in the save data.
 */
#include <gtest/gtest.h>

#include "FacilityLevel.h"
#include "game/facility/ComputerForCrane.h"
#include "game/facility/DoorLock.h"
#include "game/items/Inventory.h"
#include "game/persistence/Saves.h"

namespace {

using Strings = std::vector<std::string>;

// Pairs the return value of a use with its out parameter, so a test can check both from one call.
struct Use {
    bool operated;
    ItemType reported;
};

Use OpenDoor(FacilityLevel& level, const std::string& door) {
    // Value-initialised, so the comparison is well defined even if the call were to leave it
    // untouched.
    ItemType reported{};
    const bool operated =
        level.Object(door).GetComponent<DoorLock>()->DoorAnimate(*Inventory::Instance, reported);
    return {operated, reported};
}

Use StartCrane(FacilityLevel& level) {
    ItemType reported{};
    const bool operated = level.Object("CraneConsole")
                              .GetComponent<ComputerForCrane>()
                              ->CraneAnimate(*Inventory::Instance, reported);
    return {operated, reported};
}

TEST(Doors, TagThemselvesAndTheConsoleAtStart) {
    FacilityLevel level;
    level.Load();
    EXPECT_EQ(level.Object("FreeDoor").tag, "doorlock");
    // This door has no animator, as a later test relies on, and still gets its tag.
    EXPECT_EQ(level.Object("BrokenDoor").tag, "doorlock");
    EXPECT_EQ(level.Object("CraneConsole").tag, "cranecomputer");
}

TEST(Doors, AFreeDoorOpensWithNothingHeldAndTheNextUseClosesIt) {
    FacilityLevel level;
    level.Load();
    level.StopSound("bg_music_1");

    Use first = OpenDoor(level, "FreeDoor");
    EXPECT_TRUE(first.operated);
    EXPECT_EQ(first.reported, ItemType::FreeDoorAccess);
    EXPECT_TRUE(AnimatorBool(level, "FreeDoor", "isOpen"));
    EXPECT_TRUE(level.Playing("open_door"));

    // Silenced first, so that hearing it below proves the second use started it again.
    level.StopSound("open_door");
    Use second = OpenDoor(level, "FreeDoor");
    EXPECT_TRUE(second.operated);
    EXPECT_FALSE(AnimatorBool(level, "FreeDoor", "isOpen"));
    EXPECT_TRUE(level.Playing("open_door"));
}

TEST(Doors, ALevelTwoDoorRefusesALevelOneCardAndKeepsIt) {
    FacilityLevel level;
    level.Load();
    level.Give("Card 1", ItemType::AccessCardLevel1);

    Use use = OpenDoor(level, "Level2Door");

    EXPECT_FALSE(use.operated);
    // The type reported is the card the door wants, not the one the player holds.
    EXPECT_EQ(use.reported, ItemType::AccessCardLevel2);
    EXPECT_FALSE(AnimatorBool(level, "Level2Door", "isOpen"));
    EXPECT_FALSE(level.Playing("open_door"));
    EXPECT_EQ(level.HeldNames(), Strings{"Card 1"});

    // The right card opens it every time and is never used up.
    level.Give("Card 2", ItemType::AccessCardLevel2);
    EXPECT_TRUE(OpenDoor(level, "Level2Door").operated);
    // Using the door again switches it the other way, and that counts as operated as well: the
    // result tells that the door moved, not that it is open.
    EXPECT_TRUE(OpenDoor(level, "Level2Door").operated);
    EXPECT_EQ(level.HeldNames(), (Strings{"Card 1", "Card 2"}));
}

TEST(Doors, ADoorWithoutAnAnimatorReportsItsCardAndStaysShut) {
    FacilityLevel level;
    level.Load();
    // This door asks for no card, so the refusal comes from the missing animator alone. The access
    // type is reported all the same.
    Use use = OpenDoor(level, "BrokenDoor");
    EXPECT_FALSE(use.operated);
    EXPECT_EQ(use.reported, ItemType::FreeDoorAccess);
    EXPECT_FALSE(level.Playing("open_door"));
}

TEST(Doors, TheFirstDoorMessageShowsOnceEvenWhenTheDoorStaysShut) {
    FacilityLevel level;
    level.Load();

    EXPECT_FALSE(OpenDoor(level, "Level2Door").operated);
    EXPECT_EQ(level.ShownMessage(), "Doors need cards.");
    // The flag is cleared by the attempt, not by success: the door has just refused for want of a
    // card.
    EXPECT_FALSE(Saves::Instanse->saveData.IsNeedMessageDoor);

    // Hidden by hand, so the empty text after the next use means that the free door did not bring
    // the message back.
    level.Object("Menu/Message").SetActive(false);
    EXPECT_TRUE(OpenDoor(level, "FreeDoor").operated);
    EXPECT_EQ(level.ShownMessage(), "");

    // Once a save is made after it, a reloaded game does not show it again.
    Saves::Instanse->Save();
    Saves::Instanse->Load();
    EXPECT_FALSE(Saves::Instanse->saveData.IsNeedMessageDoor);
    OpenDoor(level, "Level2Door");
    EXPECT_EQ(level.ShownMessage(), "");
}

TEST(Doors, ThePlayersUseActionNamesTheMissingCardAndOpensWithIt) {
    FacilityLevel level;
    level.Load();
    level.Give("Card 1", ItemType::AccessCardLevel1);
    level.world().Step();

    // The key press runs through the player's own use action, which turns the reported card type
    // into the notification text.
    level.world().input().Tap(engine::KeyCode::E);
    level.world().Step(2);
    EXPECT_EQ(level.Notifications(), Strings{"Needs card 2"});
    EXPECT_FALSE(AnimatorBool(level, "Level2Door", "isOpen"));

    // The refused use was also the first door use, so its message is open. Left open, it would
    // take the next E for itself, and the door would not be used.
    level.Object("Menu").SendMessage("CloseMessageCanvas");
    level.Give("Card 2", ItemType::AccessCardLevel2);
    level.world().input().Tap(engine::KeyCode::E);
    level.world().Step(2);
    EXPECT_TRUE(AnimatorBool(level, "Level2Door", "isOpen"));
    // Still the single old entry: opening the door adds no notification.
    EXPECT_EQ(level.Notifications(), Strings{"Needs card 2"});
}

TEST(Doors, EClosesTheFirstDoorMessageWithoutUsingTheDoorAgain) {
    FacilityLevel level;
    level.Load();
    level.Give("Card 2", ItemType::AccessCardLevel2);
    level.world().Step();
    level.world().input().Tap(engine::KeyCode::E);
    level.world().Step(2);
    ASSERT_EQ(level.ShownMessage(), "Doors need cards.");
    ASSERT_TRUE(AnimatorBool(level, "Level2Door", "isOpen"));

    // The same key has two meanings here, and closing the message must use up the press. If the
    // door received it too, it would toggle and isOpen would turn false.
    level.world().input().Tap(engine::KeyCode::E);
    level.world().Step(2);
    EXPECT_EQ(level.ShownMessage(), "");
    // Closing the message has to leave game time running at full speed.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(AnimatorBool(level, "Level2Door", "isOpen")) << "the door was used again";
}

TEST(Crane, TheConsoleWithItsCardStartsTheCraneAndItStaysOn) {
    FacilityLevel level;
    level.Load();

    Use refused = StartCrane(level);
    EXPECT_FALSE(refused.operated);
    EXPECT_EQ(refused.reported, ItemType::AccessCardLevel1);
    EXPECT_FALSE(AnimatorBool(level, "Crane", "isCrane"));

    level.Give("Card 1", ItemType::AccessCardLevel1);
    // A door would swing back on the second use, but the crane has to stay on. Three uses catch a
    // toggle, which would read false after the second.
    for (int use = 0; use < 3; ++use) {
        SCOPED_TRACE(use);
        Use started = StartCrane(level);
        EXPECT_TRUE(started.operated);
        EXPECT_EQ(started.reported, ItemType::AccessCardLevel1);
        EXPECT_TRUE(AnimatorBool(level, "Crane", "isCrane"));
    }
    // The console itself shows no message and plays nothing.
    EXPECT_EQ(level.ShownMessage(), "");
    EXPECT_FALSE(level.Playing("open_door"));
}

TEST(Crane, ItsAnimationEventsPlayTheMachinerySounds) {
    FacilityLevel level;
    level.Load();
    // Sends the names an animation event would send, so no animation has to run. The two sounds
    // are separate: the first event must not start the second sound.
    level.Object("Crane").SendMessage("Crane1");
    EXPECT_TRUE(level.Playing("kran1"));
    EXPECT_FALSE(level.Playing("kran2"));
    level.Object("Crane").SendMessage("Crane2");
    EXPECT_TRUE(level.Playing("kran2"));
}

}  // namespace
