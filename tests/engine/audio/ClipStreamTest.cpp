#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundDecoders.h"
#include "engine/audio/SoundMixer.h"
#include "tests/engine/audio/LogMatch.h"
#include "tests/support/Bombs.h"

using engine::AudioClip;
using engine::ClipStream;
using engine::SoundMixer;
using engine::Voice;

namespace {

// A rising tone with a little wobble: no two stretches alike, so a frame played from the wrong
// place shows.
float Chirp(long frame, int channel, long rate) {
    const double t = double(frame) / double(rate);
    return float(0.4 * std::sin(2 * M_PI * (200 + 20 * t) * t + channel) +
                 0.1 * std::sin(2 * M_PI * 3.1 * t));
}

std::vector<uint8_t> ChirpOgg(int channels, long rate, double seconds) {
    return bombs::EncodedOgg(channels, rate, seconds, [rate](long frame, int channel) {
        return Chirp(frame, channel, rate);
    });
}

std::shared_ptr<const AudioClip> Load(const std::vector<uint8_t>& bytes, const std::string& name) {
    std::string error;
    auto clip = AudioClip::Decode(bytes, name, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// The same stream decoded whole, as short clips are.
std::shared_ptr<const AudioClip> Whole(const std::vector<uint8_t>& bytes) {
    engine::DecodedSound sound;
    std::string error;
    const engine::DecodeLimits unlimited{AudioClip::kMaxSeconds, SIZE_MAX};
    EXPECT_TRUE(engine::DecodeOggVorbis(bytes, unlimited, sound, error)) << error;
    return std::make_shared<const AudioClip>("whole", sound.sampleRate, sound.channels,
                                             std::move(sound.samples));
}

Voice Looping(std::shared_ptr<const AudioClip> clip, float pitch) {
    Voice voice;
    voice.clip = std::move(clip);
    voice.loop = true;
    voice.pitch = pitch;
    voice.Start();
    return voice;
}

}  // namespace

// Long music is decoded as it plays, a window at a time: what is heard is exactly the whole
// decode's, across loops, jumps and pitches, and the window never grows.
TEST(StreamedClips, SoundExactlyAsTheWholeDecodeWhileHoldingOnlyAWindow) {
    struct Case {
        int channels;
        long rate;
        float pitch;
    } cases[] = {{1, 22050, 1.0f}, {2, 48000, 1.37f}, {2, 44100, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) +
                     ", pitch " + std::to_string(c.pitch));
        const auto bytes = ChirpOgg(c.channels, c.rate, AudioClip::kStreamAfterSeconds + 1.5);
        const auto streamed = Load(bytes, "sounds/music.ogg");
        const auto whole = Whole(bytes);
        ASSERT_TRUE(streamed->IsStreamed());
        EXPECT_TRUE(streamed->Samples().empty());
        ASSERT_EQ(streamed->FrameCount(), whole->FrameCount());

        const SoundMixer mixer;
        Voice a = Looping(streamed, c.pitch), b = Looping(whole, c.pitch);
        std::vector<float> heard(1024 * 2), expected(1024 * 2);
        const double seconds = 1.2 * streamed->Length() / c.pitch;  // over the loop's join
        size_t largestWindow = 0;
        for (size_t block = 0; block * 1024 < size_t(seconds * mixer.OutputRate()); ++block) {
            if (block == 300) a.position = b.position = 0.7 * double(streamed->FrameCount());
            if (block == 310) a.position = b.position = 1234.5;  // back, as a restart does
            mixer.Mix(std::vector<Voice*>{&a}, 1.0f, heard);
            mixer.Mix(std::vector<Voice*>{&b}, 1.0f, expected);
            ASSERT_EQ(heard, expected) << "block " << block;
            ASSERT_TRUE(a.stream);
            largestWindow = std::max(largestWindow, a.stream->HeldFrames());
        }
        EXPECT_TRUE(a.playing);
        EXPECT_LE(largestWindow, ClipStream::kWindowFrames);
        EXPECT_FALSE(a.stream->Damaged());
    }
}

// The decoded-size budget is for clips decoded whole: a long stream far over it still plays,
// while a short clip of the same shape is refused.
TEST(StreamedClips, TheMemoryBudgetHoldsForShortClipsOnly) {
    const auto longBomb = bombs::SilentOgg(8, 192000, AudioClip::kStreamAfterSeconds + 1);
    const auto shortBomb = bombs::SilentOgg(8, 192000, 12);
    engine::Log::Capture log;
    std::string error;
    const auto clip = AudioClip::Decode(longBomb, "sounds/long.ogg", error);
    ASSERT_TRUE(clip) << error;  // 154 MiB decoded whole
    EXPECT_TRUE(clip->IsStreamed());
    EXPECT_FALSE(AudioClip::Decode(shortBomb, "sounds/short.ogg", error));
    EXPECT_NE(error.find("over the budget"), std::string::npos) << error;

    Voice voice = Looping(clip, 1.0f);
    std::vector<float> out(1024 * 2);
    for (int block = 0; block < 200; ++block) SoundMixer().Mix(std::vector<Voice*>{&voice}, 1, out);
    EXPECT_TRUE(voice.playing);
    EXPECT_LE(voice.stream->HeldFrames(), ClipStream::kWindowFrames);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());
}

// Damage found while a stream plays silences that clip, with one warning naming it; the rest
// of the mix plays on.
TEST(StreamedClips, DamageFoundWhilePlayingStopsThatClipAloneWithAWarningNamingIt) {
    auto bytes = ChirpOgg(1, 22050, AudioClip::kStreamAfterSeconds + 5);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4096; ++i) bytes[i] = uint8_t(i * 131);
    engine::Log::Capture log;
    const auto broken = Load(bytes, "sounds/broken.ogg");
    ASSERT_TRUE(broken->IsStreamed());

    const SoundMixer mixer;
    Voice music = Looping(broken, 1.0f);
    Voice hum = Looping(
        std::make_shared<const AudioClip>("hum", 48000, 1, std::vector<float>(4800, 0.25f)), 1.0f);
    std::vector<float> out(1024 * 2);
    size_t block = 0;
    for (; music.playing && block < 2000; ++block)
        mixer.Mix(std::vector<Voice*>{&music, &hum}, 1.0f, out);
    EXPECT_FALSE(music.playing);
    EXPECT_GT(double(block * 1024) / mixer.OutputRate(), 5.0);  // it played up to the damage
    EXPECT_FALSE(music.stream);
    for (int more = 0; more < 10; ++more) {
        mixer.Mix(std::vector<Voice*>{&music, &hum}, 1.0f, out);
        for (float sample : out) ASSERT_FLOAT_EQ(sample, 0.25f);
    }
    const auto warnings = log.Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Audio clip sounds/broken.ogg: the stream is damaged"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("the clip stops"), std::string::npos) << warnings[0];
}
