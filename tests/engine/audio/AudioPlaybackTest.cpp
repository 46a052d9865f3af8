/*
 * Checks that playback keeps clip time, queue depth and loudness right with a device, without one,
 * and after losing one. Most tests build a voice, hand the playback a fake device, call Update
 * once per simulated frame and then compare the device's queue with the voice's position. What the
 * fake records lives in a struct owned by the test and declared before the playback, so it can
 * still be read after the playback has taken over or dropped the device. The output tests open
 * real SDL drivers instead, choosing them through environment variables that must be set before
 * opening and cleared afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Log.h"
#include "engine/audio/AudioPlayback.h"
#include "engine/audio/Limiter.h"
#include "engine/platform/audio/AudioOutput.h"
#include "engine/testing/Testing.h"
#include "tests/engine/audio/LogMatch.h"

using engine::AudioClip;
using engine::AudioPlayback;
using engine::Voice;

namespace {

// A device that plays nothing: it keeps what it was given and drains when told to.
class FakeDevice : public engine::AudioDevice {
public:
    // `queued` counts interleaved samples, two per frame, while `played` counts frames. Tests move
    // `played` by hand to simulate the device consuming sound.
    struct State {
        std::vector<float> queued;
        size_t played = 0;
        bool lost = false;
    };
    explicit FakeDevice(State& state) : state(state) {}
    // Halving turns samples into frames: 4000 samples with 500 frames played leaves 1500 waiting.
    // The subtraction is unsigned, so `played` must not pass the number of queued frames.
    size_t QueuedFrames() override { return state.queued.size() / 2 - state.played; }
    void Queue(std::span<const float> samples) override {
        state.queued.insert(state.queued.end(), samples.begin(), samples.end());
    }
    bool IsLost() override { return state.lost; }

private:
    State& state;
};

// Builds a started mono voice at 48 kHz, so `frames` sets its length: 4800 is 0.1 s. The clip goes
// in before Start because a voice without one does not start.
Voice Playing(float value, size_t frames, bool loop = false) {
    Voice voice;
    voice.clip =
        std::make_shared<const AudioClip>("clip", 48000, 1, std::vector<float>(frames, value));
    voice.loop = loop;
    voice.Start();
    return voice;
}

}  // namespace

TEST(AudioPlayback, WithoutADeviceAClipStillEndsAfterItsLength) {
    AudioPlayback playback;
    Voice voice = Playing(0.5f, 48000);  // one second
    std::vector<Voice*> voices = {&voice};
    // 49 frames of 0.02 s reach 47040 of the 48000 clip frames; the fiftieth update lands on the
    // end.
    for (int frame = 0; frame < 49; ++frame) playback.Update(0.02, voices, 1.0f);
    EXPECT_TRUE(voice.playing);
    playback.Update(0.02, voices, 1.0f);
    EXPECT_FALSE(voice.playing);
}

TEST(AudioPlayback, KeepsTheDeviceQueueFilledWithoutPilingUp) {
    FakeDevice::State device;
    AudioPlayback playback;
    playback.SetDevice(std::make_unique<FakeDevice>(device));
    Voice voice = Playing(0.25f, 480000, true);
    std::vector<Voice*> voices = {&voice};

    // The first frame tops the queue up so the device does not starve.
    playback.Update(0.01, voices, 1.0f);
    ASSERT_EQ(device.queued.size() / 2, AudioPlayback::kTargetQueuedFrames);
    EXPECT_NEAR(device.queued[0], 0.25f, 1e-6f);

    // In steady state each frame adds what the frame lasted.
    device.played = device.queued.size() / 2 - 2000;
    playback.Update(0.02, voices, 1.0f);
    // Nothing is ever erased from `queued`, so its size is the running total: the first top-up
    // plus 0.02 s at 48 kHz, which is 960 frames.
    EXPECT_EQ(device.queued.size() / 2, AudioPlayback::kTargetQueuedFrames + 960);

    // A long hitch is not queued whole (it would be heard late); the clip still moves on.
    const double before = voice.position;
    playback.Update(2.0, voices, 1.0f);
    EXPECT_LE(device.queued.size() / 2 - device.played, AudioPlayback::kMaxQueuedFrames);
    // Two seconds are 96000 clip frames. The ten-second clip is long enough not to wrap here, so
    // the positions can be compared directly.
    EXPECT_NEAR(voice.position, before + 96000, 1.0);
}

TEST(AudioPlayback, LosingTheDeviceLogsOnceAndCarriesOnSilently) {
    FakeDevice::State device;
    AudioPlayback playback;
    playback.SetDevice(std::make_unique<FakeDevice>(device));
    Voice voice = Playing(0.25f, 4800);  // 0.1 s
    std::vector<Voice*> voices = {&voice};
    playback.Update(0.02, voices, 1.0f);

    // Capturing starts after the first healthy update, so the single line expected below can only
    // come from the loss and the ten frames after it.
    engine::Log::Capture log;
    device.lost = true;
    const size_t queuedBefore = device.queued.size();
    // Ten updates cover 0.2 s, twice the clip's length, so the voice must end although nothing is
    // queued any more.
    for (int frame = 0; frame < 10; ++frame) playback.Update(0.02, voices, 1.0f);
    EXPECT_FALSE(playback.HasDevice());
    EXPECT_EQ(device.queued.size(), queuedBefore);
    EXPECT_FALSE(voice.playing);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(LogHas(log, "device lost"));
}

TEST(AudioOutput, MuteAndMissingDriversGiveSilenceWithOneLogLine) {
    engine::Log::Capture log;
    EXPECT_FALSE(engine::AudioOutput::Open(48000, true));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(LogHas(log, "muted"));

    // Emptied so that the second Open is counted on its own.
    log.Clear();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(engine::AudioOutput::Open(48000, false));
    // The environment belongs to the whole process; left set, it would also steer later tests that
    // open a device.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(LogHas(log, "playing silently"));
}

TEST(AudioOutput, WritesTheMixToTheDiskDriver) {
    const auto file = std::filesystem::temp_directory_path() / "facility-audio-output.raw";
    // A file left by an earlier run could satisfy the size check below with old samples.
    std::filesystem::remove(file);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        // The capture lets a failed Open report its reason. The scope also ends the playback, and
        // the device it owns, before the file is read back.
        engine::Log::Capture log;
        auto output = engine::AudioOutput::Open(48000, false);
        ASSERT_TRUE(output) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        AudioPlayback playback;
        playback.SetDevice(std::move(output));
        Voice voice = Playing(0.25f, 48000, true);
        std::vector<Voice*> voices = {&voice};
        playback.Update(0.02, voices, 0.5f);
        // The driver thread writes in real time: the queue (about 43 ms) is out within a second.
        const size_t wanted = (AudioPlayback::kTargetQueuedFrames + 4096) * 8;
        // `wanted` is in bytes, eight per stereo float frame. Polling gives up after about a
        // second without failing; the size assertion below decides then.
        for (int i = 0; i < 100 && std::filesystem::file_size(file) < wanted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    // The device may play a little silence before the first queue arrives; then comes the
    // queued mix: the clip at 0.25 under a master gain of 0.5, on both sides.
    std::ifstream in(file, std::ios::binary);
    // The file is raw floats without a header, so its size alone gives the sample count.
    std::vector<float> samples(std::filesystem::file_size(file) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 4));
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) ++first;
    // Guards the indexing in the loop below, which reads a full target queue from `first` on.
    ASSERT_GE(samples.size(), first + AudioPlayback::kTargetQueuedFrames * 2);
    for (size_t i = 0; i < AudioPlayback::kTargetQueuedFrames * 2; ++i)
        ASSERT_NEAR(samples[first + i], 0.125f, 1e-6f) << i;
    std::filesystem::remove(file);
}

// Every shipped sound at once, and the pickup over the music as a player hears it most: the
// limiter keeps each sum below full scale, where the plain sum clipped.
TEST(AudioPlayback, NoSumOfTheShippedSoundsClips) {
    const auto folder = engine::testing::World::SourceRoot() / "content/sounds";
    std::vector<std::shared_ptr<AudioClip>> all;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (auto clip = AudioClip::LoadFile(entry.path())) all.push_back(clip);
    // Files that do not load are skipped above, so this keeps the test from passing on a nearly
    // empty list.
    ASSERT_GE(all.size(), 10u);
    // Matches on the last path component and gives an empty pointer when nothing fits, which the
    // assertion below catches before a voice uses it.
    const auto named = [&](const std::string& file) {
        for (const auto& clip : all)
            if (std::filesystem::path(clip->Name()).filename() == file) return clip;
        return std::shared_ptr<AudioClip>();
    };
    ASSERT_TRUE(named("pickup.wav") && named("bg_music_1.ogg"));
    for (const auto& sounds : {std::vector{named("bg_music_1.ogg"), named("pickup.wav")}, all}) {
        SCOPED_TRACE(sounds.size());
        // Sized once up front: `voices` points into this vector, and growing it would leave those
        // pointers dangling.
        std::vector<Voice> playing(sounds.size());
        std::vector<Voice*> voices;
        for (size_t i = 0; i < sounds.size(); ++i) {
            playing[i].clip = sounds[i];
            playing[i].Start();
            voices.push_back(&playing[i]);
        }
        FakeDevice::State device;
        AudioPlayback playback;
        playback.SetDevice(std::make_unique<FakeDevice>(device));
        for (int frame = 0; frame < 60 * 4; ++frame) {
            playback.Update(1.0 / 60.0, voices, 1.0f);
            // Marks everything as played, so the next update finds an empty queue and mixes fresh
            // sound through all four seconds.
            device.played = device.queued.size() / 2;
        }
        // At least three seconds of stereo must have been queued; otherwise the checks below would
        // prove little.
        ASSERT_GT(device.queued.size(), 48000u * 2 * 3);
        const size_t clipped = std::count_if(device.queued.begin(), device.queued.end(),
                                             [](float v) { return std::fabs(v) >= 1.0f; });
        EXPECT_EQ(clipped, 0u);
        // The comparison is by magnitude but the result keeps its sign, hence the second fabs
        // below.
        const float loudest =
            *std::max_element(device.queued.begin(), device.queued.end(),
                              [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_LE(std::fabs(loudest), engine::Limiter::kCeiling + 1e-6f);
    }
}
