/*
 * Drives the ending through a loaded level and checks what it switches, plays, logs and deletes.
 * Tests send a message to the "Final" object, call the scene's Begin, press a key or repair the
 * generator, then read back active flags, sounds, log lines or the active scene. The later
 * animation test joins these pieces, running from the repair through the cues to the menu. Cues
 * leave their effects behind, so a test needs a new level or a reset before its next case.
 */
#include <gtest/gtest.h>

#include "FacilityLevel.h"
#include "engine/Runtime.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/Saves.h"
#include "game/story/final/FinalScene.h"
#include "kit/InGameMenuManager.h"

namespace {

using Strings = std::vector<std::string>;

// The string alone picks the handler, so a cue can be tested without the animation that would
// otherwise send it.
void Cue(FacilityLevel& level, const char* cue) {
    level.Object("Final").SendMessage(cue);
}

// Takes a path below Final, so "M1" reads "Final/M1", and reports that object's own flag.
bool Active(FacilityLevel& level, const std::string& child) {
    return level.Object("Final/" + child).activeSelf();
}

TEST(FinalScene, TheGeneratorStartsItInOneFrame) {
    FacilityLevel::Options options;
    options.slots = {{"EnergySlot", "Energy"}};
    FacilityLevel level(options);
    level.Load();
    level.Give("Energy", ItemType::Energy);
    // Taken before the repair so that the later comparison proves no frame ran in between:
    // everything checked below must happen inside the call itself, not in a later update.
    const uint64_t frame = engine::Time::frameCount();

    GeneratorInteraction::Instance->InputItemToGenerator();

    EXPECT_EQ(engine::Time::frameCount(), frame);
    EXPECT_FALSE(Active(level, "Camera"));
    EXPECT_TRUE(Active(level, "CutScene"));
    EXPECT_TRUE(Active(level, "Fade"));
    EXPECT_TRUE(AnimatorBool(level, "Final", "isFinal"));
}

// What the generator's repair asks of the ending; a scene that sets none of its objects
// still begins.
TEST(FinalScene, BeginSwitchesToTheCutSceneItself) {
    {
        // The inner scope ends this world before the level below is built, so the Instance used in
        // the second half belongs to the level.
        engine::testing::World bare;
        ASSERT_TRUE(bare.LoadScene(
            R"({"objects": [{"name": "F", "components": [{"type": "FinalScene"}]}]})"));
        FinalScene::Instance->Begin();
        // References left unset must be skipped quietly; reaching this line is not enough, as a
        // logged error also fails the test.
        EXPECT_TRUE(bare.log().Texts(engine::LogLevel::Error).empty());
    }
    FacilityLevel level;
    level.Load();
    FinalScene::Instance->Begin();
    EXPECT_FALSE(Active(level, "Camera"));
    EXPECT_TRUE(Active(level, "CutScene"));
    EXPECT_TRUE(Active(level, "Fade"));
    EXPECT_TRUE(AnimatorBool(level, "Final", "isFinal"));
    EXPECT_FALSE(GeneratorInteraction::Instance->isRepaired) << "only a repair marks the generator";
}

TEST(FinalScene, ReleasingVOnlyStartsTheAnimation) {
    FacilityLevel level;
    level.Load();
    // One full frame with the key down comes first, to show that holding V does nothing and that
    // the release is what triggers.
    level.world().input().Hold(engine::KeyCode::V);
    level.world().Step();
    EXPECT_FALSE(AnimatorBool(level, "Final", "isFinal"));

    level.world().input().Release(engine::KeyCode::V);
    level.world().Step();
    EXPECT_TRUE(AnimatorBool(level, "Final", "isFinal"));
    // Unlike Begin, the key sets only the animator flag, so the camera stays on and the cut scene
    // and fade stay off.
    EXPECT_TRUE(Active(level, "Camera"));
    EXPECT_FALSE(Active(level, "CutScene"));
    EXPECT_FALSE(Active(level, "Fade"));
}

TEST(FinalScene, EachCueSwitchesItsObjects) {
    struct Case {
        const char* cue;
        Strings on;
        Strings off;
    };
    // Each row lists the children of Final that a cue turns on and those it turns off. Children in
    // neither list must keep their state.
    const Case cases[] = {
        {"OnMonster1", {"M1"}, {}},
        {"OnMonster2", {"M2"}, {}},
        {"OnMonster3", {"M3"}, {}},
        {"OrdaOn", {"Orda"}, {}},
        {"FinalMonster", {"FinalMonster"}, {}},
        {"JoystickConOff", {}, {"Joystick", "MonsterOff"}},
        {"End", {"End", "EndBg"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        // A new level for each row keeps objects switched by an earlier cue out of this row's
        // starting set.
        FacilityLevel level;
        level.Load();
        Strings before;
        for (engine::Transform* child : level.Object("Final").transform().Children())
            if (child->gameObject().activeSelf()) before.push_back(child->gameObject().name);

        Cue(level, c.cue);

        // Expected is the starting set, minus the off names, plus the on names. For JoystickConOff
        // that is the starting set without Joystick and MonsterOff.
        Strings expected;
        for (const std::string& name : before)
            if (std::find(c.off.begin(), c.off.end(), name) == c.off.end())
                expected.push_back(name);
        // Names are added without checking for duplicates, so an object that was already active
        // would be listed twice and fail the comparison. The cue's objects must therefore start
        // inactive.
        for (const std::string& name : c.on) expected.push_back(name);
        Strings after;
        for (engine::Transform* child : level.Object("Final").transform().Children())
            if (child->gameObject().activeSelf()) after.push_back(child->gameObject().name);
        // Child order differs from the order in which names were appended, so both lists are
        // sorted before they are compared.
        std::sort(expected.begin(), expected.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, expected);
    }
}

TEST(FinalScene, EachSoundCuePlaysItsNamedSound) {
    struct Case {
        const char* cue;
        const char* sound;
    };
    // The first and third monsters scream with each other's voices.
    const Case cases[] = {
        {"OnMonster1Scream", "scream_3"},
        {"OnMonster2Scream", "scream_2"},
        {"OnMonster3Scream", "scream_1"},
        {"ScramM1", "scream_1"},
        {"ScramM2", "scream_2"},
        {"ScramM3", "scream_3"},
        {"OnScaryMoment1", "scary_moment_1"},
        {"OnScaryMoment2", "scary_moment_2"},
        {"OpenDoor", "open_door"},
        {"OrdaOn", "vopl"},
    };
    FacilityLevel level;
    level.Load();
    const Strings all = {"scream_1",       "scream_2",       "scream_3", "open_door",
                         "scary_moment_1", "scary_moment_2", "vopl"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        // Silences the previous row's sound, which could otherwise still be playing and be counted
        // for this cue.
        for (const std::string& sound : all) level.StopSound(sound);
        Cue(level, c.cue);
        // Checks the silent sounds as well as the expected one, so a cue that plays an extra sound
        // from the list fails too.
        for (const std::string& sound : all)
            EXPECT_EQ(level.Playing(sound), sound == c.sound) << sound;
    }
}

TEST(FinalScene, OnFinalPlaysTheFinalAndStopsBothTracksWhicheverWasPlaying) {
    FacilityLevel level;
    level.Load();
    // Fixes the starting point: one track is playing and the other is not, so the cue has to cope
    // with both states.
    ASSERT_TRUE(level.Playing("bg_music_1"));
    ASSERT_FALSE(level.Playing("bg_music_2"));

    Cue(level, "OnFinal");

    EXPECT_TRUE(level.Playing("final"));
    EXPECT_FALSE(level.Playing("bg_music_1"));
    EXPECT_FALSE(level.Playing("bg_music_2"));
}

TEST(FinalScene, GoToMainDeletesTheSaveAndLoadsTheMenu) {
    // Runs with and without a save, because the cue must reach the menu even when there is no file
    // to delete.
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved);
        FacilityLevel level;
        level.Load();
        if (saved) Saves::Instanse->Save();

        Cue(level, "GoToMain");
        // The scene change is checked after a frame has run, not straight after the cue.
        level.world().Step();

        EXPECT_EQ(level.world().runtime().activeScene().name, "Menu");
        EXPECT_FALSE(SaveFile::Exists(level.SavePath()));
        EXPECT_EQ(level.LogCount("file deleted"), saved ? 1 : 0);
        EXPECT_EQ(level.LogCount("file doesnt exist"), saved ? 0 : 1);
    }
}

TEST(FinalScene, TheCutSceneAnimationCallsTheCuesInOrderAndEndsInTheMenu) {
    FacilityLevel::Options options;
    options.slots = {{"EnergySlot", "Energy"}};
    // The order matters: End is seventh and GoToMain last, which lets the test stop between them
    // and look at the finished ending before the menu replaces it.
    options.cues = {"OnMonster1", "OnMonster1Scream", "OrdaOn", "FinalMonster",
                    "OnFinal",    "JoystickConOff",   "End",    "GoToMain"};
    FacilityLevel level(options);
    level.Load();
    level.Give("Energy", ItemType::Energy);
    GeneratorInteraction::Instance->InputItemToGenerator();
    // The first use's message pauses the game until the player closes it.
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    // With the time scale at zero the animation would not advance, so the message has to be closed
    // before stepping.
    InGameMenuManager::Instance->CloseMessageCanvas();

    // Up to the end screen, the last cue not yet reached.
    level.world().StepSeconds(0.75f);
    ASSERT_EQ(level.world().runtime().activeScene().name, "Game");
    EXPECT_TRUE(Active(level, "M1"));
    EXPECT_TRUE(Active(level, "Orda"));
    EXPECT_TRUE(Active(level, "FinalMonster"));
    EXPECT_TRUE(Active(level, "End"));
    EXPECT_FALSE(Active(level, "Joystick"));
    EXPECT_TRUE(level.Playing("final"));
    // The test never saves by itself; this file comes from the repair, and it must last until the
    // final cue.
    EXPECT_TRUE(SaveFile::Exists(level.SavePath()));

    // Brings the total to 0.95 seconds, enough for GoToMain to run and the menu to load.
    level.world().StepSeconds(0.2f);
    EXPECT_EQ(level.world().runtime().activeScene().name, "Menu");
    EXPECT_FALSE(SaveFile::Exists(level.SavePath()));
    const int saved = level.LogIndex("saved");
    const int started = level.LogIndex("Get final scene animate");
    const int deleted = level.LogIndex("file deleted");
    // A negative index would still pass the less-than checks, so the first message must be shown
    // to exist. The other two then follow from the ordering.
    EXPECT_GE(saved, 0);
    EXPECT_LT(saved, started);
    EXPECT_LT(started, deleted);
}

TEST(FinalScene, TheLastOneCreatedIsTheInstance) {
    FacilityLevel level;
    level.Load();
    EXPECT_EQ(FinalScene::Instance.get(), level.Object("Final").GetComponent<FinalScene>());
    engine::GameObject& second = engine::GameObject::Create("SecondFinal");
    // No frame is stepped before the check, so the new component has to take over Instance while
    // it is being added.
    FinalScene& later = second.AddComponent<FinalScene>();
    EXPECT_EQ(FinalScene::Instance.get(), &later);
}

}  // namespace
