/*
 * Builds throwaway scenes holding a sound registry and checks what its audio sources do, then
 * checks the real sound files shipped with the game. The fixture writes a temporary content
 * folder, loads a scene from JSON into a world and steps it so the registry can set itself up.
 * Tests then drive the registry through its static instance and read the result back from the
 * sources on the scene object, by index, so the entry order in the JSON matters. The
 * shipped-content tests skip the fixture and load clips straight from the source tree, one of them
 * mixing whole tracks by hand to inspect the loop point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundMixer.h"
#include "engine/testing/Testing.h"
#include "game/story/AudioManager2.h"

using engine::testing::World;

namespace {

// A scratch content folder with a few one-second tones.
class ToneContent {
public:
    // The random number in the folder name keeps test processes running at the same time from
    // writing into, or deleting, each other's files.
    ToneContent() {
        std::random_device seed;
        root = std::filesystem::temp_directory_path() /
               ("facility-story-content-" + std::to_string(seed()));
        std::filesystem::create_directories(root / "sounds");
        std::ofstream(root / "build.json") << R"({"scenes": ["Test"]})";
        for (const char* name : {"music", "door", "other"}) WriteTone(name);
    }
    ~ToneContent() {
        // Passing an error code selects the overload that reports failure instead of throwing,
        // because an exception leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;

private:
    // Writes a mono 16-bit PCM file of exactly one second: 22050 frames of 2 bytes, so 44100 bytes
    // of samples. Numbers go out in the host's byte order, which matches the format on
    // little-endian machines.
    void WriteTone(const std::string& name) {
        const uint32_t rate = 22050, frames = rate;
        std::ofstream out(root / "sounds" / (name + ".wav"), std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        // This size counts the bytes after the field itself: 4 for WAVE, 24 for the format chunk
        // and 8 for the data chunk's header make 36, plus the samples, giving 44136 here.
        u32(36 + frames * 2);
        out << "WAVEfmt ";
        // In order: chunk size, PCM format, one channel, frames per second, bytes per second,
        // bytes per frame and bits per sample. Going to stereo or another sample width means
        // changing several of these together with both size fields.
        u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
        out << "data";
        u32(frames * 2);
        // A sawtooth that climbs from 0 to 19600 in steps of 400 and repeats every 50 frames,
        // about 441 Hz at this rate. It stays below 32767, so the unsigned values read back as the
        // same signed samples.
        for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 50) * 400));
    }
};

// The sounds argument is pasted between the array brackets as it stands, so it must be
// comma-separated JSON objects, or empty for a registry without entries.
std::string Registry(const std::string& name, const std::string& sounds) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "AudioManager2", "sounds": [)" +
           sounds + "]}]}";
}

// Tests address the sources by position in this list, 0 to 3, so new entries belong at the end.
// Entries 1 and 2 share a name but not a clip, and entry 3 differs from them in case alone, which
// lets a test tell which one a lookup picked.
const std::string kSounds = R"(
    {"name": "bg_music_1", "clip": "sounds/music.wav", "loop": true, "volume": 0.4, "pitch": 1},
    {"name": "open_door", "clip": "sounds/door.wav", "volume": 1, "pitch": 1.2},
    {"name": "open_door", "clip": "sounds/other.wav", "volume": 1, "pitch": 1},
    {"name": "Open_Door", "clip": "sounds/other.wav", "volume": 1, "pitch": 1})";

struct Registries : ::testing::Test {
    // Replaces any earlier world. The step after loading gives the components their first frame,
    // which the tests rely on for the music to be running. A failed assertion here returns from
    // this helper alone, so the calling test carries on.
    void Load(const std::string& objects) {
        world = std::make_unique<World>(content.root);
        ASSERT_TRUE(world->LoadScene(R"({"objects": [)" + objects + "]}"))
            << world->log().Texts().back();
        world->Step();
    }
    // Looks the object up even when it is inactive, but dereferences the result at once, so the
    // object must still exist.
    std::vector<engine::AudioSource*> Sources(const char* object) {
        return world->FindIncludingInactive(object)->GetComponents<engine::AudioSource>();
    }
    std::vector<bool> Playing(const char* object) {
        std::vector<bool> playing;
        for (auto* source : Sources(object)) playing.push_back(source->isPlaying());
        return playing;
    }
    std::vector<std::string> Warnings() { return world->log().Texts(engine::LogLevel::Warning); }
    // Declared before the world so that it is destroyed after it: the folder stays on disk until
    // the world that was given its path is gone.
    ToneContent content;
    std::unique_ptr<World> world;
};

}  // namespace

TEST_F(Registries, EachEntryGetsItsOwnSourceWithItsSettingsAndTheMusicStarts) {
    Load(Registry("Sounds", kSounds));
    const auto sources = Sources("Sounds");
    // Fatal on purpose, since the lines below index into the vector.
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_TRUE(sources[0]->loop);
    EXPECT_FLOAT_EQ(sources[0]->volume, 0.4f);
    EXPECT_FLOAT_EQ(sources[1]->pitch, 1.2f);
    EXPECT_FALSE(sources[1]->loop);
    EXPECT_NE(sources[1]->clip, sources[2]->clip);
    EXPECT_EQ(Playing("Sounds"), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(AudioManager2::Instance.get(), world->Find("Sounds")->GetComponent<AudioManager2>());
}

TEST_F(Registries, UnknownNamesWarnOnceEachAndChangeNothing) {
    Load(Registry("Sounds", kSounds));
    const auto before = Playing("Sounds");
    AudioManager2& registry = *AudioManager2::Instance;
    // The trailing space makes this a different name, because matching is exact. It also explains
    // the double space in the expected warning, just as the empty name leaves two spaces in the
    // last one.
    registry.Play("open_door ");
    registry.Stop("scream");
    registry.Mute("OPEN_DOOR");
    registry.Unmute("");
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"Sound: open_door  not found", "Sound: scream not found",
                                        "Sound: OPEN_DOOR not found", "Sound:  not found"}));
    EXPECT_EQ(Playing("Sounds"), before);
    for (auto* source : Sources("Sounds")) EXPECT_FALSE(source->mute);
}

TEST_F(Registries, PlayingAgainRestartsTheOneSource) {
    Load(Registry("Sounds", kSounds));
    AudioManager2& registry = *AudioManager2::Instance;
    registry.Play("open_door");
    // At pitch 1.2 the one-second tone lasts about 0.83 seconds, so the wait must get well past
    // the start without reaching the end.
    world->Step(30);
    auto* door = Sources("Sounds")[1];
    const float later = door->time();
    ASSERT_GT(later, 0.3f);
    registry.Play("open_door");
    EXPECT_LT(door->time(), 0.05f);
    EXPECT_TRUE(door->isPlaying());
    // Replaying reuses the existing source, so the count stays at one per entry.
    EXPECT_EQ(Sources("Sounds").size(), 4u);
}

TEST_F(Registries, OfTwoEntriesWithOneNameOnlyTheFirstPlaysStopsAndMutes) {
    Load(Registry("Sounds", kSounds));
    AudioManager2& registry = *AudioManager2::Instance;
    const auto sources = Sources("Sounds");
    registry.Play("open_door");
    EXPECT_TRUE(sources[1]->isPlaying());
    EXPECT_FALSE(sources[2]->isPlaying());
    EXPECT_FALSE(sources[3]->isPlaying());  // names are case-sensitive

    registry.Mute("open_door");
    EXPECT_TRUE(sources[1]->mute);
    EXPECT_TRUE(sources[1]->isPlaying());  // muted, still playing
    EXPECT_FALSE(sources[2]->mute);
    registry.Unmute("open_door");
    EXPECT_FALSE(sources[1]->mute);

    // Started directly, since the registry cannot reach the second of two equal names. Without
    // this the check after Stop would pass for a source that had never been playing.
    sources[2]->Play();
    registry.Stop("open_door");
    EXPECT_FALSE(sources[1]->isPlaying());
    EXPECT_TRUE(sources[2]->isPlaying());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(Registries, ASecondRegistryRemovesItselfAndCallersKeepReachingTheFirst) {
    Load(Registry("First", kSounds) + "," +
         Registry("Second", R"({"name": "open_door", "clip": "sounds/other.wav"})"));
    // The search covers inactive objects too, so null means the whole object is gone and not
    // merely switched off.
    EXPECT_EQ(world->FindIncludingInactive("Second"), nullptr);
    ASSERT_TRUE(AudioManager2::Instance);
    EXPECT_EQ(AudioManager2::Instance.get(), world->Find("First")->GetComponent<AudioManager2>());
    AudioManager2::Instance->Play("open_door");
    EXPECT_TRUE(Sources("First")[1]->isPlaying());
    EXPECT_TRUE(Warnings().empty());
}

// A second registry still starts the music through the one registered: the first one's track
// begins again.
TEST_F(Registries, ASecondRegistryRestartsTheFirstOnesMusic) {
    Load(Registry("First", kSounds));
    world->StepSeconds(0.5f);
    engine::AudioSource* music = Sources("First")[0];
    ASSERT_TRUE(music->isPlaying());
    EXPECT_GT(music->time(), 0.4f);

    // This registry is given no sounds of its own, so the drop in playback time below can only
    // come from the first one's source.
    engine::GameObject::Create("Second").AddComponent<AudioManager2>();
    world->Step();
    EXPECT_EQ(world->FindIncludingInactive("Second"), nullptr);
    EXPECT_EQ(AudioManager2::Instance.get(), world->Find("First")->GetComponent<AudioManager2>());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_LT(music->time(), 0.1f);
}

TEST_F(Registries, AReloadedSceneRegistersItsOwnRegistry) {
    Load(Registry("Sounds", kSounds));
    // A copy of the reference, taken before the instance is replaced. It must turn false once the
    // old scene's component is destroyed, rather than follow the instance to the new one.
    const engine::Ref<AudioManager2> old = AudioManager2::Instance;
    ASSERT_TRUE(world->LoadScene(R"({"objects": [)" + Registry("Sounds", kSounds) + "]}"));
    world->Step();
    EXPECT_FALSE(old);
    ASSERT_TRUE(AudioManager2::Instance);
    EXPECT_TRUE(Sources("Sounds")[0]->isPlaying());
}

TEST_F(Registries, SwitchingTheObjectOffAndOnPlaysNothingByItself) {
    Load(Registry("Sounds", kSounds));
    engine::GameObject* object = world->Find("Sounds");
    object->SetActive(false);
    object->SetActive(true);
    world->Step();
    // Going inactive stops the music, and coming back does not repeat the start that happened on
    // the first frame.
    EXPECT_EQ(Playing("Sounds"), (std::vector<bool>{false, false, false, false}));
}

// Every name the game plays, and the opening's alarm and voice, has a mono clip in the shipped
// content (WAV for short effects, Ogg Vorbis for the long ones): effects of a few seconds, the
// voice message under half a minute, the background tracks at least a minute.
TEST(ShippedSounds, EveryNamedSoundLoadsAsAMonoClipOfItsLength) {
    // Both bounds are inclusive and in seconds. The extension is part of each case because the
    // file name is built from it.
    struct Case {
        const char* name;
        const char* extension;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"bg_music_1", "ogg", 60, 90},     {"bg_music_2", "ogg", 60, 90},
        {"open_door", "wav", 0.1, 5},      {"kran1", "wav", 0.1, 5},
        {"kran2", "wav", 0.1, 5},          {"pickup", "wav", 0.1, 5},
        {"scream_hi", "wav", 0.1, 5},      {"scream", "wav", 0.1, 5},
        {"scary_moment_1", "ogg", 0.1, 5}, {"scary_moment_2", "ogg", 0.1, 5},
        {"scream_1", "wav", 0.1, 5},       {"scream_2", "wav", 0.1, 5},
        {"scream_3", "wav", 0.1, 5},       {"final", "wav", 0.1, 5},
        {"vopl", "wav", 0.1, 5},           {"alarm", "ogg", 1, 8},
        {"message", "ogg", 5, 30},         {"message_english", "ogg", 5, 30},
    };
    World world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file =
            World::SourceRoot() / "content" / "sounds" / (std::string(c.name) + "." + c.extension);
        const auto clip = engine::AudioClip::LoadFile(file);
        // Ends the test at the first clip that fails to load, since the checks below dereference
        // it; the scoped trace names the clip.
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleRate(), 22050);
        EXPECT_GE(clip->Length(), c.minSeconds);
        EXPECT_LE(clip->Length(), c.maxSeconds);
    }
}

// A background track, streamed as it plays, loops without a click or a gap: played at its own
// rate, its last sample runs on into its first about as smoothly as neighbouring samples follow
// each other, and the second pass is the first again.
TEST(ShippedSounds, BackgroundTracksLoopWithoutAClick) {
    for (const char* name : {"bg_music_1", "bg_music_2"}) {
        SCOPED_TRACE(name);
        const auto clip = engine::AudioClip::LoadFile(World::SourceRoot() / "content" / "sounds" /
                                                      (std::string(name) + ".ogg"));
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsStreamed());
        // With the mixer at the clip's own rate and the pitch left alone, one output frame stands
        // for one clip frame, so the loop point falls exactly at frame number length.
        const engine::SoundMixer mixer(clip->SampleRate());
        engine::Voice voice;
        voice.clip = clip;
        voice.loop = true;
        voice.Start();
        const size_t length = clip->FrameCount(), again = 4096;
        // Two floats per frame, left then right, with room for one full pass and the first 4096
        // frames of the next.
        std::vector<float> heard((length + again) * 2);
        // The position counts floats, not frames, so each block is 1024 stereo frames and the last
        // may be shorter. Sizes stay even, so a frame is never split between two calls.
        for (size_t done = 0; done < heard.size(); done += 2048) {
            const size_t count = std::min<size_t>(2048, heard.size() - done);
            mixer.Mix(std::vector<engine::Voice*>{&voice}, 1.0f,
                      std::span<float>(heard.data() + done, count));
        }
        float largestStep = 0;
        // Stepping by two compares left samples with left samples, within the first pass only, so
        // the join cannot raise the limit it is measured against.
        for (size_t i = 2; i < length * 2; i += 2)
            largestStep = std::max(largestStep, std::abs(heard[i] - heard[i - 2]));
        // With a length of 3 frames, the first pass has its left samples at 0, 2 and 4 and the
        // second starts at 6, so this compares 6 with 4.
        const float join = std::abs(heard[length * 2] - heard[length * 2 - 2]);
        EXPECT_LE(join, largestStep);
        EXPECT_LT(join, 0.05f);
        for (size_t i = 0; i < again * 2; ++i) ASSERT_EQ(heard[length * 2 + i], heard[i]) << i;
    }
}

TEST_F(Registries, SceneBindingsReachTheOperationsByName) {
    Load(Registry("Sounds", kSounds));
    engine::GameObject* object = world->Find("Sounds");
    // The operation is chosen by its name as text, so renaming one of these methods would not fail
    // to compile; this test is what notices.
    object->SendMessage("Mute", engine::Value(std::string("bg_music_1")));
    EXPECT_TRUE(Sources("Sounds")[0]->mute);
    object->SendMessage("Unmute", engine::Value(std::string("bg_music_1")));
    EXPECT_FALSE(Sources("Sounds")[0]->mute);
    object->SendMessage("Stop", engine::Value(std::string("bg_music_1")));
    EXPECT_FALSE(Sources("Sounds")[0]->isPlaying());
    object->SendMessage("Play", engine::Value(std::string("open_door")));
    EXPECT_TRUE(Sources("Sounds")[1]->isPlaying());
}
