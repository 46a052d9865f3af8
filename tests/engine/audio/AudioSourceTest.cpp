/*
 * Plays AudioSource components inside a running world and checks when they sound, pause, end and
 * warn. The fixture writes small clips to a temporary folder, loads one scene that uses them, and
 * each test then moves time on by stepping the world. Apart from the mixing test, which installs a
 * recording device, the tests set no device and judge by isPlaying and time. The master volume
 * sits in a process-wide mixer, so it is reset both before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/Testing.h"
#include "tests/engine/audio/LogMatch.h"

using namespace engine;

namespace {

// Writes a mono 16-bit WAV of `seconds` at `value` (a constant level is easy to check).
void WriteWav(const std::filesystem::path& file, double seconds, float value, int rate = 8000) {
    // Half a second at the default rate gives 4000 frames, hence 8000 bytes of sample data.
    const uint32_t frames = uint32_t(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    // Values are written as they lie in memory, which matches WAV's little-endian layout on a
    // little-endian host.
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the data,
    // 8036 for the half-second clip.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per
    // frame, bits per sample. The derived fields must change together if the sample size or
    // channel count does.
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    // `value` must lie within -1 to 1 to fit 16 bits. 0.5 becomes 16383.5 and rounds to 16384,
    // which is why the mixing test compares with a tolerance.
    const int16_t sample = int16_t(std::lround(value * 32767));
    for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(sample));
}

// A content folder of its own: half a second at half scale, two seconds of quiet, a broken file.
std::filesystem::path MakeContent() {
    const auto root = std::filesystem::temp_directory_path() / "facility-audio-source-test";
    std::filesystem::create_directories(root / "sounds");
    WriteWav(root / "sounds/beep.wav", 0.5, 0.5f);
    WriteWav(root / "sounds/long.wav", 2.0, 0.25f);
    // Begins with the Ogg page marker but holds no valid page. The temporary stream closes at the
    // end of this statement, so the bytes are on disk before the scene loads.
    std::ofstream(root / "sounds/broken.ogg") << "OggS but nothing else";
    return root;
}

// Keeps every queued frame; plays none of them.
class RecordingDevice : public AudioDevice {
public:
    explicit RecordingDevice(std::vector<float>& samples) : samples(samples) {}
    // Always reporting an empty queue makes the playback supply sound on each step.
    size_t QueuedFrames() override { return 0; }
    // Each call replaces the previous block, so a test sees the latest mix alone, such as the one
    // after muting.
    void Queue(std::span<const float> s) override { samples.assign(s.begin(), s.end()); }
    bool IsLost() override { return false; }

private:
    std::vector<float>& samples;
};

// Sources play on awake unless told otherwise, so Alarm is already looping when a test begins,
// while Beep waits for Play. The clip of Missing is deliberately absent from the content folder.
const char* kScene = R"({"objects": [
  {"name": "Alarm", "components": [
     {"type": "AudioSource", "clip": "sounds/long.wav", "loop": true, "volume": 0.5}]},
  {"name": "Beep", "components": [
     {"type": "AudioSource", "clip": "sounds/beep.wav", "playOnAwake": false}]},
  {"name": "Broken", "components": [
     {"type": "AudioSource", "clip": "sounds/broken.ogg"}]},
  {"name": "Missing", "components": [
     {"type": "AudioSource", "clip": "sounds/none.wav"}]}
]})";

class AudioSources : public ::testing::Test {
protected:
    void SetUp() override {
        AudioMixer::Instance().Reset();
        ASSERT_TRUE(world.LoadScene(kScene));
    }
    void TearDown() override {
        AudioMixer::Instance().Reset();
        world.runtime().assets().Clear();
    }
    // Dereferences without checking, so `path` must name an active object that has an AudioSource.
    AudioSource& Source(const char* path) { return *world.Find(path)->GetComponent<AudioSource>(); }

    // Initialised while the fixture is constructed, so the clips exist before SetUp loads the
    // scene.
    engine::testing::World world{MakeContent()};
};

}  // namespace

TEST_F(AudioSources, MissingOrBrokenClipsWarnByNameAndStaySilent) {
    // These warnings come from loading the scene in SetUp, before any step has run.
    EXPECT_TRUE(LogHas(world.log(), "sounds/broken.ogg"));
    EXPECT_TRUE(LogHas(world.log(), "sounds/none.wav"));
    world.Step();
    EXPECT_FALSE(Source("Broken").isPlaying());
    Source("Missing").Play();
    world.Step();
    EXPECT_FALSE(Source("Missing").isPlaying());
}

TEST_F(AudioSources, AClipEndsAfterItsLengthWithoutADevice) {
    AudioSource& beep = Source("Beep");
    world.Step();
    EXPECT_FALSE(beep.isPlaying());  // not played on awake
    beep.Play();
    // Nine steps leave 0.05 s of the half-second clip; the two steps further down carry it past
    // the end.
    world.StepSeconds(0.45f, 0.05f);
    EXPECT_TRUE(beep.isPlaying());
    EXPECT_NEAR(beep.time(), 0.45f, 0.01f);
    world.StepSeconds(0.1f, 0.05f);
    EXPECT_FALSE(beep.isPlaying());

    // Playing again restarts from the beginning rather than layering.
    beep.Play();
    world.StepSeconds(0.3f, 0.05f);
    beep.Play();
    world.Step(1, 0.05f);
    // One step after the restart. Had Play carried on from where the clip was, this would read
    // 0.35.
    EXPECT_NEAR(beep.time(), 0.05f, 0.01f);
}

TEST_F(AudioSources, SwitchingLoopOffLetsTheCurrentPassFinish) {
    AudioSource& alarm = Source("Alarm");
    world.StepSeconds(3.0f, 0.1f);  // looped once already
    ASSERT_TRUE(alarm.isPlaying());
    // Three seconds into a two-second loop is one second into the second pass.
    EXPECT_NEAR(alarm.time(), 1.0f, 0.05f);
    alarm.loop = false;
    // Reaches 1.9 s of the 2 s pass; the next 0.2 s crosses the end, where the clip now stops
    // instead of wrapping.
    world.StepSeconds(0.9f, 0.1f);
    EXPECT_TRUE(alarm.isPlaying());
    world.StepSeconds(0.2f, 0.1f);
    EXPECT_FALSE(alarm.isPlaying());
}

TEST_F(AudioSources, SoundKeepsPlayingWhileTheGameIsPaused) {
    AudioSource& beep = Source("Beep");
    beep.Play();
    world.runtime().time().timeScale = 0;
    // Longer than the clip, so it can only have ended if sound ignores the zero time scale.
    world.StepSeconds(0.6f, 0.05f);
    EXPECT_FALSE(beep.isPlaying());
}

TEST_F(AudioSources, PauseHoldsAndStopOrSwitchingOffEndsEverything) {
    AudioSource& beep = Source("Beep");
    beep.Play();
    world.StepSeconds(0.2f, 0.05f);
    beep.Pause();
    EXPECT_FALSE(beep.isPlaying());
    // Twice the clip's length: a source that kept running while paused would have ended by now.
    world.StepSeconds(1.0f, 0.05f);
    beep.UnPause();
    EXPECT_TRUE(beep.isPlaying());
    EXPECT_NEAR(beep.time(), 0.2f, 0.01f);

    // Layers the two-second clip over the resumed one, so Stop has to silence both.
    beep.PlayOneShot(Source("Alarm").clip);
    beep.Stop();
    EXPECT_FALSE(beep.isPlaying());

    beep.Play();
    world.Find("Beep")->SetActive(false);
    EXPECT_FALSE(beep.isPlaying());
    beep.Play();  // an inactive source cannot play
    EXPECT_FALSE(beep.isPlaying());
    EXPECT_TRUE(LogHas(world.log(), "cannot play while disabled"));
    // The object is inactive here, so it is looked up with the call that includes such objects.
    world.FindIncludingInactive("Beep")->SetActive(true);
    EXPECT_FALSE(beep.isPlaying());  // it does not play on awake
}

TEST_F(AudioSources, OneShotsLayerAndKeepTheSourcePlaying) {
    AudioSource& beep = Source("Beep");
    // Play is never called, so isPlaying must count one-shots alone. The short one ends at 0.5 s
    // and the long one at 2 s.
    beep.PlayOneShot(Source("Alarm").clip, 0.5f);
    beep.PlayOneShot(beep.clip);
    world.StepSeconds(1.0f, 0.05f);
    EXPECT_TRUE(beep.isPlaying());  // the two-second one still sounds
    world.StepSeconds(1.1f, 0.05f);
    EXPECT_FALSE(beep.isPlaying());
}

TEST_F(AudioSources, AClipPlayedAtAPointOutlivesTheSourceThatWasStoppedAndRemoved) {
    AudioSource& beep = Source("Beep");  // half a second long
    AudioSource::PlayClipAtPoint(beep.clip, {1, 2, 3}, 0.4f);
    beep.Stop();
    // `beep` is not used after this point, since its object is being destroyed.
    world.runtime().Destroy(*world.Find("Beep"));
    world.Step(1, 0.05f);
    GameObject* holder = GameObject::Find("One shot audio");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->transform().position(), glm::vec3(1, 2, 3));
    auto* played = holder->GetComponent<AudioSource>();
    EXPECT_TRUE(played->isPlaying());
    EXPECT_FLOAT_EQ(played->volume, 0.4f);
    // With the step above this makes 0.55 s, past the clip's end, by which time the holder object
    // must have removed itself.
    world.StepSeconds(0.5f, 0.05f);
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
}

TEST_F(AudioSources, APlayingClipIsMixedAtVolumeTimesMasterVolume) {
    std::vector<float> queued;
    AudioSystem::current().SetDevice(std::make_unique<RecordingDevice>(queued));
    // Alarm has looped since the scene loaded and would add to the level measured below.
    Source("Alarm").Stop();
    AudioSource& beep = Source("Beep");
    beep.volume = 0.5f;
    beep.Play();
    // The pause menu's 0.5 master volume, as the mixer parameter.
    AudioMixer::Instance().SetFloat("MasterVolume", 20.0f * std::log10(0.5f));
    world.Step(1, 0.02f);
    ASSERT_FALSE(queued.empty());
    // Clip 0.5, source volume 0.5 and master 0.5 multiply to 0.125.
    for (float sample : queued) ASSERT_NEAR(sample, 0.125f, 1e-3f);

    beep.mute = true;
    world.Step(1, 0.02f);
    for (float sample : queued) ASSERT_EQ(sample, 0.0f);
    // Muting silences the output but the clip's time runs on, so the source still counts as
    // playing.
    EXPECT_TRUE(beep.isPlaying());
}
