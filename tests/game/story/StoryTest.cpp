// The opening alarm and its zone, the scary-moment volumes and the door-sound binding, in a small
// level with a player, an inventory and a generator, so that saves are real.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FacilityLevel.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/Saves.h"
#include "game/story/AudioManager2.h"
#include "game/story/SingleScript.h"
#include "game/story/Subtitles.h"

namespace {

using engine::testing::World;

// Looping without playing on awake means a source sounds only once something starts it, and then
// keeps going until it is stopped or its loop flag is cleared.
std::string Source(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "AudioSource", "clip": "sounds/tone.wav", "loop": true,
              "playOnAwake": false}]})";
}

// The box is 1 deep, so a volume at z = 30 spans 29.5 to 30.5, and 2 high around y = 1, so it
// reaches from the floor to 2. Every volume gets the same three figure paths, leaving the tag as
// the setting that tells them apart.
std::string Volume(const std::string& name, const std::string& tag, float z) {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [0, 1, )" +
           std::to_string(z) + R"(], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 1]},
      {"type": "TriggersScript", "monster1": "Figures/Runner1", "monster2": "Figures/Runner2",
       "monster3": "Figures/Lurker"}]})";
}

// The figure's collider is itself a trigger, so moving it into a volume is an overlap of two
// triggers. It parks at z = 0, and the x given must keep it clear of the volumes.
std::string Figure(const std::string& name, const std::string& tag, float x) {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" +
           std::to_string(x) + R"(, 1, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true},
      {"type": "Animator", "controller": "animators/Run.json"}, {"type": "SingleScript"}]})";
}

// All names share one looping tone, so a started sound is still playing however many frames a test
// steps before looking.
std::string Sounds() {
    std::string json;
    for (const char* name :
         {"bg_music_1", "bg_music_2", "open_door", "scary_moment_1", "scary_moment_2"}) {
        if (!json.empty()) json += ", ";
        json +=
            R"({"name": ")" + std::string(name) + R"(", "clip": "sounds/tone.wav", "loop": true})";
    }
    return json;
}

// The player stands at the origin; the opening zone is at z = 10, the scare volumes at 30 and
// 40, a plain volume at 50; the figures and a crate wait off to the side.
std::string GameScene() {
    // The captions list both voice sources before the alarm, and the tests expect the voice to win
    // while both play. Both voices use the same text key, so the caption does not depend on which
    // recording runs. The three names given as sources, like the figure paths, must match the
    // objects' places in the hierarchy.
    return R"({"objects": [
  {"name": "SaveSystem", "components": [{"type": "Saves"}]},
  {"name": "Systems", "components": [
     {"type": "LocalizationManager", "languageFiles": ["lang/en.xml"]},
     {"type": "AudioManager2", "sounds": [)" +
           Sounds() + R"(]}]},
  {"name": "Player", "tag": "Player", "components": [
     {"type": "CharacterController", "height": 1.8, "radius": 0.4, "center": [0, 0.9, 0]},
     {"type": "Inventory", "PlayerCamera": "Player/Camera"},
     {"type": "PlayerJoystickController"}],
   "children": [{"name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "Camera"}]}]},
  {"name": "Generator", "position": [0, 1, -50], "components": [
     {"type": "GeneratorInteraction", "PlayerInventory": "Player"}],
   "children": [{"name": "Slot", "active": false, "components": [
     {"type": "InteractiveGeneratorItem", "ItemType": "Energy"}]}]},
  {"name": "Opening", "position": [0, 1, 10], "components": [
     {"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 1]},
     {"type": "AudioScript", "alarm": "Opening/Alarm", "message": "Opening/Message",
      "message_english": "Opening/English"}],
   "children": [)" +
           Source("Alarm") + ", " + Source("Message") + ", " + Source("English") + R"(]},
  {"name": "Crate", "tag": "crate", "position": [30, 1, 0], "components": [
     {"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
  )" + Volume("Scare1", "monster_1_trigger", 30) +
           ", " + Volume("Scare2", "monster_2_trigger", 40) + ", " + Volume("End", "Untagged", 50) +
           R"(,
  {"name": "Captions", "components": [{"type": "Subtitles", "panel": "Captions/Panel",
     "line": "Captions/Panel/Line",
     "sources": ["Opening/Message", "Opening/English", "Opening/Alarm"],
     "sourceKeys": ["SubtitleMessage", "SubtitleMessage", "CaptionAlarm"],
     "sounds": ["scary_moment_1"], "soundKeys": ["CaptionSting"], "toggle": "Captions/Toggle"}],
   "children": [{"name": "Panel", "active": false, "children": [
      {"name": "Line", "components": [{"type": "Text"}]}]},
     {"name": "Toggle", "components": [{"type": "Toggle", "isOn": true}]}]},
  {"name": "Figures", "children": [)" +
           Figure("Runner1", "Monster_1", -30) + ", " + Figure("Runner2", "Monster_2", -40) +
           R"(, {"name": "Lurker", "active": false}]}
]})";
}

// Starts every test in a freshly loaded game scene with its first frame already run. Helpers look
// objects up again on each call, so they stay valid across a reload, whereas pointers a test keeps
// do not.
class Story : public ::testing::Test {
protected:
    explicit Story(const char* language = "en") {
        // Set before the scene loads, because the opening picks its voice recording while starting
        // up.
        engine::Application::SetLanguageOverride(std::string(language));
        // All content has to be on disk before the reload at the end of this constructor. In the
        // language file a bar separates the sentences of one caption.
        content.Write("build.json", R"({"scenes": ["Menu", "Game"]})")
            .Write("scenes/Menu.json", R"({"objects": []})")
            .Write("scenes/Game.json", GameScene())
            .Write("sounds/tone.wav", ToneWav())
            .Write("lang/en.xml", R"(<Language ID="0" LANG="English">
  <text key="SubtitleMessage">Attention, all staff.|Leave at once.</text>
  <text key="CaptionAlarm">[an alarm wails]</text>
  <text key="CaptionSting">[a sudden crash]</text>
</Language>)")
            .Write("animators/Run.json", R"({"parameters": {"isRun": "bool"}, "default": "Idle",
  "states": [{"name": "Idle"}, {"name": "Run"}],
  "transitions": [{"from": "Idle", "to": "Run", "conditions": [["isRun", "true"]]}]})");
        world = std::make_unique<World>(content.root);
        Reload();
    }
    // The override is global to the process, so it is cleared here to keep it from carrying over
    // into the next test.
    ~Story() override { engine::Application::SetLanguageOverride(std::nullopt); }

    // Loads the scene again within the same world, so the log carries on while the objects are
    // new. It is a separate function partly because fatal assertions cannot be used directly in a
    // constructor; one that fails here during construction keeps the test body from running.
    void Reload() {
        ASSERT_TRUE(world->LoadSceneFile("Game"));
        world->Step();
    }
    // Throws instead of returning null, so a mistyped path shows up as a test failure that names
    // the path rather than a crash.
    engine::GameObject& Object(const std::string& path) {
        engine::GameObject* found = world->FindIncludingInactive(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    bool Exists(const std::string& path) { return world->FindIncludingInactive(path) != nullptr; }
    // Inside the fixture this hides the free function of the same name, which builds JSON; here it
    // returns the live source under the opening zone.
    engine::AudioSource& Source(const std::string& name) {
        return *Object("Opening/" + name).GetComponent<engine::AudioSource>();
    }
    // Reads the first entry with that name. A name missing from the registry also gives false, so
    // checks that expect silence depend on the spelling used in Sounds.
    bool Playing(const std::string& sound) {
        for (const Sound& entry : AudioManager2::Instance->sounds)
            if (entry.name == sound) return entry.source && entry.source->isPlaying();
        return false;
    }
    bool Running(const std::string& figure) {
        return Object("Figures/" + figure).GetComponent<engine::Animator>()->GetBool("isRun");
    }
    // The zone's state is read from its collider: disabling it is how the zone stops reacting.
    bool ZoneArmed() { return Object("Opening").GetComponent<engine::BoxCollider>()->enabled(); }
    // Puts an object somewhere and lets the physics report what it entered.
    void Put(const std::string& path, float x, float z) {
        // Height is kept, so objects stay at the level where they overlap the volumes. The single
        // step is what turns the new position into trigger events.
        Object(path).transform().SetPosition({x, Object(path).transform().position().y, z});
        world->Step();
    }
    // Counts lines equal to the whole text, which lets a test show that something happened once
    // and not merely at least once.
    int Count(const std::string& line) {
        const auto lines = world->log().Texts();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    engine::testing::ContentFolder content;
    std::unique_ptr<World> world;
};

class Opening : public Story, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter accessor is static, so it can be used here although the base class that
    // provides it has not been constructed yet.
    Opening() : Story(GetParam()) {}
};

TEST_P(Opening, ANewGameSoundsTheAlarmAndTheMessageOfItsLanguage) {
    // Only Russian has a recording of its own; German stands for any other language and must fall
    // back to the English one.
    const bool russian = std::string(GetParam()) == "ru";
    EXPECT_TRUE(Source("Alarm").isPlaying());
    EXPECT_EQ(Source("Message").isPlaying(), russian);
    EXPECT_EQ(Source("English").isPlaying(), !russian);
    EXPECT_TRUE(world->log().Contains(russian ? "1" : "0"));
    EXPECT_TRUE(Playing("bg_music_1"));
    EXPECT_FALSE(Playing("bg_music_2"));
    EXPECT_TRUE(ZoneArmed());
}

// Names each case after its language, so a failure reads as ending in ru, en or de instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Languages, Opening, ::testing::Values("ru", "en", "de"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(Story, OnlyThePlayerDisarmsTheZoneAndItsSaveKeepsItDisarmedAfterAReload) {
    // The crate goes first, while the zone is still armed. Its tag in the log proves the zone
    // noticed it, so the unchanged state below comes from a decision and not from a missed
    // overlap.
    Put("Crate", 0, 10);
    EXPECT_TRUE(world->log().Contains("crate"));
    EXPECT_TRUE(ZoneArmed());
    EXPECT_TRUE(Source("Alarm").loop);
    EXPECT_TRUE(Saves::Instanse->saveData.isMessageAudio);
    EXPECT_FALSE(SaveFile::Exists(Saves::SaveFilePath()));

    Put("Player", 0, 10);
    EXPECT_TRUE(world->log().Contains("Player"));
    EXPECT_EQ(Count("saved"), 1);
    EXPECT_FALSE(Saves::Instanse->saveData.isMessageAudio);
    EXPECT_FALSE(ZoneArmed());
    EXPECT_TRUE(Playing("bg_music_1"));
    EXPECT_TRUE(Playing("bg_music_2"));
    // The alarm and the message finish their pass rather than being cut off.
    EXPECT_TRUE(Source("Alarm").isPlaying());
    EXPECT_TRUE(Source("English").isPlaying());
    EXPECT_FALSE(Source("Alarm").loop || Source("Message").loop || Source("English").loop);
    // With looping off, half a second must be enough for the rest of the tone to run out.
    world->StepSeconds(0.5f);
    EXPECT_FALSE(Source("Alarm").isPlaying());
    EXPECT_FALSE(Source("English").isPlaying());

    // Stepping out and back in makes a new entry; staying inside would not show whether the zone
    // reacts again.
    Put("Player", 0, 0);
    Put("Player", 0, 10);
    EXPECT_EQ(Count("saved"), 1) << "the zone reacts once";

    // From here the scene starts from the saved flag: no alarm or voice, both music tracks at once
    // and a disarmed zone.
    Reload();
    EXPECT_FALSE(Source("Alarm").isPlaying());
    EXPECT_FALSE(Source("Message").isPlaying());
    EXPECT_FALSE(Source("English").isPlaying());
    EXPECT_TRUE(Playing("bg_music_1"));
    EXPECT_TRUE(Playing("bg_music_2"));
    EXPECT_FALSE(ZoneArmed());
    Put("Player", 0, 10);
    // The log spans both loads, so the count still includes the save made before the reload and
    // must not have grown.
    EXPECT_EQ(Count("saved"), 1);
}

TEST_F(Story, ThePlayerInAScareVolumeSetsItsFigureRunningOnce) {
    struct Case {
        const char* volume;
        float z;
        const char* figure;
        const char* sting;
    };
    for (const Case c : {Case{"Scare1", 30, "Runner1", "scary_moment_1"},
                         Case{"Scare2", 40, "Runner2", "scary_moment_2"}}) {
        SCOPED_TRACE(c.volume);
        // The crate enters first to show that the volume checks who came in. It is left inside, so
        // the player's arrival is the only change in the next step.
        Put("Crate", 0, c.z);
        EXPECT_FALSE(Running(c.figure));
        EXPECT_TRUE(Exists(c.volume));

        Put("Player", 0, c.z);
        EXPECT_TRUE(Running(c.figure));
        EXPECT_TRUE(Playing(c.sting));
        // The volume is removed as it fires, which is what limits the scare to one run.
        EXPECT_FALSE(Exists(c.volume));
        AudioManager2::Instance->Stop(c.sting);
    }
    Put("Player", 0, 50);
    EXPECT_TRUE(Exists("End")) << "a plain volume ignores the player";
}

TEST_F(Story, AFigureReachingAnyVolumeIsRemovedWithIt) {
    struct Case {
        const char* figure;
        const char* volume;
        float z;
        bool lurkerShown;
    };
    // Runner1 is sent into the other figure's volume and Runner2 into the plain one, so no figure
    // meets the volume that set it running. The cases share one scene: each needs a volume not yet
    // used up, and the lurker must still be hidden after the first and appear with the second.
    for (const Case c : {Case{"Runner1", "Scare2", 40, false}, Case{"Runner2", "End", 50, true}}) {
        SCOPED_TRACE(c.figure);
        Put("Figures/" + std::string(c.figure), 0, c.z);
        // One more frame after the step inside Put, so the removal is judged after two frames.
        world->Step();
        EXPECT_FALSE(Exists("Figures/" + std::string(c.figure)));
        EXPECT_FALSE(Exists(c.volume));
        EXPECT_EQ(Object("Figures/Lurker").activeSelf(), c.lurkerShown);
        // The sting belongs to the player's entry alone; a figure passing through stays silent.
        EXPECT_FALSE(Playing("scary_moment_1") || Playing("scary_moment_2"));
    }
    EXPECT_TRUE(Exists("Scare1"));
}

TEST_F(Story, TheDoorSoundBindingPlaysOnlyWhileTheFirstStartFlagIsSet) {
    auto& binding = *Object("Figures/Runner1").GetComponent<SingleScript>();
    // False has to come first. The tone loops, so a door sound started by the true case would
    // still be playing when the false case looked.
    for (const bool firstStart : {false, true}) {
        SCOPED_TRACE(firstStart);
        Saves::Instanse->saveData.isFirstStart = firstStart;
        binding.OnScript();
        EXPECT_EQ(Playing("open_door"), firstStart);
    }
}

// Without the bars the sentences have 6, 30 and 4 characters, 40 in all, so by length the changes
// fall at 6/40 = 0.15 and 36/40 = 0.9. The cases sit on either side of those points, and fractions
// below 0 or above 1 hold the first or last sentence.
TEST(SubtitleSentences, EachSentenceLastsInProportionToItsLength) {
    const std::string text = "Short.|A much longer second sentence.|End.";
    struct Case {
        float fraction;
        const char* sentence;
    };
    for (const Case c : {Case{-1.0f, "Short."}, Case{0.0f, "Short."}, Case{0.1f, "Short."},
                         Case{0.2f, "A much longer second sentence."},
                         Case{0.8f, "A much longer second sentence."}, Case{0.95f, "End."},
                         Case{1.0f, "End."}, Case{2.0f, "End."}}) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(Subtitles::SentenceAt(text, c.fraction), c.sentence);
    }
    // Text without a bar is one sentence and comes back whole.
    EXPECT_EQ(Subtitles::SentenceAt("One line", 0.5f), "One line");
}

class Captions : public Story {
protected:
    // The preference outlives the scene, so it is deleted to let the next test start from the
    // default. This runs before the base destructor, while the world still exists.
    ~Captions() override { engine::PlayerPrefs::DeleteKey(Subtitles::kPreference); }
    // The caption on screen after a frame, "" while none shows.
    std::string Shown() {
        // Each call advances the game by a frame, so asking for the caption also moves playback on
        // a little.
        world->Step();
        if (!Object("Captions/Panel").activeSelf()) return "";
        return Object("Captions/Panel/Line").GetComponent<engine::Text>()->text;
    }
};

TEST_F(Captions, TheVoiceIsCaptionedSentenceBySentenceThenTheAlarmAndTheStings) {
    EXPECT_EQ(Shown(), "Attention, all staff.");
    engine::AudioSource& voice = Source("English");
    // The two sentences have 21 and 14 characters, so the change comes at 21/35 = 0.6 of the clip;
    // jumping to 0.9 lands well inside the second.
    voice.SetTime(0.9f * static_cast<float>(voice.clip->Length()));
    EXPECT_EQ(Shown(), "Leave at once.");
    // The alarm has been playing all along, but its caption shows only once the voice falls
    // silent.
    voice.Stop();
    EXPECT_EQ(Shown(), "[an alarm wails]");
    Source("Alarm").Stop();
    EXPECT_EQ(Shown(), "");
    AudioManager2::Instance->Play("scary_moment_1");
    EXPECT_EQ(Shown(), "[a sudden crash]");
    // The music starts before the sting stops, so in the next frame it is the registry sound left
    // playing, and the caption must still clear.
    AudioManager2::Instance->Play("bg_music_2");
    AudioManager2::Instance->Stop("scary_moment_1");
    EXPECT_EQ(Shown(), "") << "music is not captioned";
}

TEST_F(Captions, TheToggleSwitchesThemOffAndTheChoiceIsKeptForTheNextGame) {
    auto* toggle = Object("Captions/Toggle").GetComponent<engine::Toggle>();
    ASSERT_TRUE(toggle->isOn());
    toggle->SetIsOn(false);
    // The fallback passed here is 1, so reading 0 proves that the choice was stored.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Subtitles::kPreference, 1), 0);
    EXPECT_EQ(Shown(), "");

    // The reload replaces the toggle, so the pointer above must not be used past this point and
    // the object is looked up again.
    Reload();
    EXPECT_FALSE(Object("Captions/Toggle").GetComponent<engine::Toggle>()->isOn());
    EXPECT_EQ(Shown(), "");
    Object("Captions/Toggle").GetComponent<engine::Toggle>()->SetIsOn(true);
    // The zone was not crossed, so the reload started the voice afresh, and switching captions on
    // picks it up in its first sentence without a restart.
    EXPECT_EQ(Shown(), "Attention, all staff.");
}

}  // namespace
