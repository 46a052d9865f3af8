/*
 * Checks the sound arithmetic without any device: mixing voices to stereo, limiting loud sums, and
 * turning decibels into gain. Each mixer test starts voices, mixes or advances a number of output
 * frames, then compares samples and positions with values worked out by hand. The play position is
 * kept in the voice and not in the const mixer, so successive calls continue where the last one
 * ended. The limiter likewise carries its gain from one block to the next, and the AudioMixer
 * tests reset their shared instance before use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/SoundMixer.h"
#include "tests/engine/audio/LogMatch.h"

using engine::AudioClip;
using engine::SoundMixer;
using engine::Voice;

namespace {

// `frames` counts per channel, so the sample vector is `channels` times as long.
std::shared_ptr<const AudioClip> ConstantClip(float value, size_t frames, int rate = 48000,
                                              int channels = 1) {
    return std::make_shared<const AudioClip>("constant", rate, channels,
                                             std::vector<float>(frames * channels, value));
}

// Frame i holds i / frames, so an output value tells which clip frame was read: 0.10 in a
// 100-frame ramp is frame 10.
std::shared_ptr<const AudioClip> RampClip(size_t frames, int rate) {
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = float(i) / float(frames);
    return std::make_shared<const AudioClip>("ramp", rate, 1, std::move(samples));
}

Voice Playing(std::shared_ptr<const AudioClip> clip) {
    Voice voice;
    voice.clip = std::move(clip);
    voice.Start();
    return voice;
}

// The vector is copied but the pointers are shared, so the caller's voices move on by `frames`
// output frames at their own pitch and rate.
std::vector<float> MixFrames(const SoundMixer& mixer, std::vector<Voice*> voices, size_t frames,
                             float master = 1.0f) {
    std::vector<float> out(frames * 2, 99.0f);  // mixing must overwrite, not add to, the buffer
    mixer.Mix(voices, master, out);
    return out;
}

}  // namespace

TEST(SoundMixer, PlaysAClipAtVolumeTimesMasterOnBothSides) {
    const SoundMixer mixer;
    Voice voice = Playing(ConstantClip(0.5f, 4800));
    voice.volume = 0.5f;
    // -6.0206 dB is a gain of about 0.5; with the clip and the volume at 0.5 each, the product is
    // 0.125.
    const auto out = MixFrames(mixer, {&voice}, 256, engine::DecibelsToGain(-6.0206f));
    for (float sample : out) ASSERT_NEAR(sample, 0.125f, 1e-4f);
    EXPECT_TRUE(voice.playing);
    // At pitch 1 and 48 kHz, one output frame consumes exactly one clip frame.
    EXPECT_DOUBLE_EQ(voice.position, 256.0);
}

TEST(SoundMixer, StereoClipsKeepTheirSidesAndVoicesAdd) {
    const SoundMixer mixer;
    auto stereo = std::make_shared<const AudioClip>(
        "stereo", 48000, 2, std::vector<float>{0.25f, -0.25f, 0.25f, -0.25f, 0.25f, -0.25f});
    Voice a = Playing(stereo);
    Voice b = Playing(ConstantClip(0.1f, 100));
    // The mono voice adds 0.1 to both sides: 0.25 becomes 0.35 on the left, -0.25 becomes -0.15 on
    // the right. Two frames are short enough that neither clip ends.
    const auto out = MixFrames(mixer, {&a, &b}, 2);
    EXPECT_NEAR(out[0], 0.35f, 1e-6f);
    EXPECT_NEAR(out[1], -0.15f, 1e-6f);
}

TEST(SoundMixer, ClipThatDoesNotLoopStopsAtItsEndAndRewinds) {
    const SoundMixer mixer;
    Voice voice = Playing(ConstantClip(0.5f, 100));
    // Asks for 50 frames more than the clip has. Indices are doubled because the output
    // interleaves left and right.
    const auto out = MixFrames(mixer, {&voice}, 150);
    EXPECT_NEAR(out[2 * 99], 0.5f, 1e-6f);
    EXPECT_EQ(out[2 * 100], 0.0f);  // silence after the last frame
    EXPECT_FALSE(voice.playing);
    EXPECT_EQ(voice.position, 0.0);
}

TEST(SoundMixer, LoopingClipWrapsAround) {
    const SoundMixer mixer;
    Voice voice = Playing(RampClip(100, 48000));
    voice.loop = true;
    const auto out = MixFrames(mixer, {&voice}, 250);
    // Output frame 210 falls on clip frame 10 of the third pass, and 250 frames end at position
    // 50.
    EXPECT_NEAR(out[2 * 210], 0.10f, 1e-5f);
    EXPECT_TRUE(voice.playing);
    EXPECT_NEAR(voice.position, 50.0, 1e-9);
}

TEST(SoundMixer, PitchAndClipRateResample) {
    // A 24 kHz clip at pitch 1 takes two output frames per clip frame: halfway values
    // interpolate; at pitch 2 it plays at the clip's own rate.
    const SoundMixer mixer;
    Voice slow = Playing(RampClip(100, 24000));
    auto out = MixFrames(mixer, {&slow}, 3);
    // Each output frame moves half a clip frame, so frame 1 reads midway between 0 and 0.01, and
    // frame 2 reads clip frame 1 exactly.
    EXPECT_NEAR(out[2], 0.005f, 1e-6f);
    EXPECT_NEAR(out[4], 0.01f, 1e-6f);

    Voice fast = Playing(RampClip(100, 24000));
    fast.pitch = 2.0f;
    out = MixFrames(mixer, {&fast}, 3);
    // Doubled pitch cancels the halved rate, so output frame 2 reads clip frame 2.
    EXPECT_NEAR(out[4], 0.02f, 1e-6f);

    // One second of 24 kHz clip at pitch 0.5 lasts two seconds.
    Voice half = Playing(ConstantClip(0.1f, 24000, 24000));
    half.pitch = 0.5f;
    // The step is 0.25 clip frames, so 24000 frames last 96000 output frames. One short of that
    // the position is 23999.75 and the voice still plays.
    mixer.Advance(std::vector<Voice*>{&half}, 95999);
    EXPECT_TRUE(half.playing);
    mixer.Advance(std::vector<Voice*>{&half}, 1);
    EXPECT_FALSE(half.playing);
}

TEST(SoundMixer, MutedPausedAndStoppedVoicesAreSilentButOnlyMutedOnesAdvance) {
    const SoundMixer mixer;
    Voice muted = Playing(ConstantClip(0.5f, 1000));
    muted.mute = true;
    Voice paused = Playing(ConstantClip(0.5f, 1000));
    paused.paused = true;
    // Has a clip but was never started, unlike the other two.
    Voice stopped;
    stopped.clip = ConstantClip(0.5f, 1000);
    const auto out = MixFrames(mixer, {&muted, &paused, &stopped}, 200);
    for (float sample : out) ASSERT_EQ(sample, 0.0f);
    EXPECT_DOUBLE_EQ(muted.position, 200.0);
    EXPECT_DOUBLE_EQ(paused.position, 0.0);
    EXPECT_FALSE(stopped.playing);
}

TEST(SoundMixer, AdvanceKeepsTimeExactlyAsMixDoes) {
    const SoundMixer mixer;
    for (const bool loop : {false, true}) {
        const auto ramp = RampClip(1000, 44100);
        Voice mixed = Playing(ramp);
        Voice advanced = Playing(ramp);
        mixed.loop = advanced.loop = loop;
        // Each block moves about 358.3 clip frames, so the 1000-frame ramp reaches its end in the
        // third block. The comparison therefore covers both the stop and the wrap.
        mixed.pitch = advanced.pitch = 1.3f;
        for (int block = 0; block < 5; ++block) {
            MixFrames(mixer, {&mixed}, 300);
            mixer.Advance(std::vector<Voice*>{&advanced}, 300);
            EXPECT_EQ(mixed.playing, advanced.playing) << "loop " << loop << " block " << block;
            EXPECT_NEAR(mixed.position, advanced.position, 1e-6);
        }
    }
}

TEST(SoundMixer, OutputIsClippedAndHostileSettingsStayInBounds) {
    const SoundMixer mixer;
    Voice loud = Playing(ConstantClip(1.0f, 100));
    Voice louder = Playing(ConstantClip(1.0f, 100));
    // The two voices sum to 2.0, which the mixer cuts to 1.0.
    auto out = MixFrames(mixer, {&loud, &louder}, 10);
    EXPECT_EQ(out[0], 1.0f);

    // Volume above 1 counts as 1, a negative pitch stands still, NaN settings are silent.
    Voice hot = Playing(ConstantClip(0.5f, 100));
    hot.volume = 7.0f;
    hot.pitch = -2.0f;
    out = MixFrames(mixer, {&hot}, 10);
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);
    // A voice standing still keeps sounding its current frame, so the level is 0.5 while the
    // position stays at 0.
    EXPECT_DOUBLE_EQ(hot.position, 0.0);
    Voice nan = Playing(ConstantClip(0.5f, 100));
    nan.volume = NAN;
    nan.pitch = NAN;
    // The master gain is NaN as well, so neither factor can rescue the other.
    out = MixFrames(mixer, {&nan}, 10, NAN);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(SoundMixer, VoiceWithoutAClipNeverPlays) {
    Voice voice;
    voice.Start();
    EXPECT_FALSE(voice.playing);
    // A clip with no frames counts as nothing to play, so Start refuses it just like a missing
    // clip.
    voice.clip = ConstantClip(0.5f, 0);
    voice.Start();
    EXPECT_FALSE(voice.playing);
}

TEST(Limiter, QuietSoundPassesLoudSumsStayBelowFullScaleAndTheGainRecovers) {
    engine::Limiter limiter(48000, 0.25f);
    std::vector<float> quiet(2 * 4800, 0.5f);
    limiter.Process(quiet);
    // Exact equality is intended: below the ceiling the samples must pass through unchanged, not
    // merely close.
    for (float v : quiet) ASSERT_EQ(v, 0.5f);

    // Two full-scale sounds at once: 2.0 comes out at the ceiling, never at 1.
    std::vector<float> loud(2 * 4800);
    // `i / 2` is the frame number, so both sides of a frame share a value: -1.5 on even frames,
    // 2.0 on odd ones.
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 2) % 2 ? 2.0f : -1.5f;
    limiter.Process(loud);
    for (float v : loud) ASSERT_LE(std::fabs(v), engine::Limiter::kCeiling + 1e-6f);
    // Index 2 is the left side of frame 1, the first 2.0 peak; it must already be held at the
    // ceiling, with no delay.
    EXPECT_NEAR(std::fabs(loud[2]), engine::Limiter::kCeiling, 1e-6f);

    // Quiet again: back close to full gain after a second, never over the ceiling on the way.
    std::vector<float> after(2 * 48000, 0.9f);
    limiter.Process(after);
    // The 2.0 peaks pushed the gain below one half, and it must still be there when the quiet
    // block starts, or the level would jump.
    EXPECT_LT(after[0], 0.9f * 0.5f);
    // After one second the output is within 2 percent of 0.9, so the gain has nearly returned to
    // 1.
    EXPECT_NEAR(after.back(), 0.9f, 0.9f * 0.02f);
    for (float v : after) ASSERT_LE(v, engine::Limiter::kCeiling);
}

TEST(AudioMixer, MasterVolumeIsExposedInDecibels) {
    auto& mixer = engine::AudioMixer::Instance();
    mixer.Reset();
    float value = 1;
    ASSERT_TRUE(mixer.GetFloat("MasterVolume", value));
    // 0 dB is the reset value and means a gain of 1.
    EXPECT_EQ(value, 0.0f);
    EXPECT_FLOAT_EQ(mixer.MasterGain(), 1.0f);

    // The pause menu's 0.5 is 20·log10(0.5) dB; 0.001 (its floor) is -60 dB.
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", 20.0f * std::log10(0.5f)));
    EXPECT_NEAR(mixer.MasterGain(), 0.5f, 1e-6f);
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -60.0f));
    EXPECT_NEAR(mixer.MasterGain(), 0.001f, 1e-7f);

    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -500.0f));
    mixer.GetFloat("MasterVolume", value);
    // Values are held at a floor of -80 dB, where the gain is exactly 0 instead of the 0.0001 the
    // formula would give.
    EXPECT_EQ(value, -80.0f);
    EXPECT_EQ(mixer.MasterGain(), 0.0f);
    // The instance is shared by the process, so a muted master must not be left for later tests.
    mixer.Reset();
}

TEST(AudioMixer, UnknownParametersAndNonNumbersChangeNothing) {
    auto& mixer = engine::AudioMixer::Instance();
    mixer.Reset();
    engine::Log::Capture log;
    EXPECT_FALSE(mixer.SetFloat("masterVolume", -10.0f));  // names are exact
    EXPECT_FALSE(mixer.SetFloat("MasterVolume", NAN));
    float value = 5;
    EXPECT_FALSE(mixer.GetFloat("Music", value));
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(mixer.MasterGain(), 1.0f);
    // Three calls fail above but just two warnings are expected. The check below is
    // case-sensitive, so it proves that the misspelt name was one of them.
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(LogHas(log, "masterVolume"));
}
