/*
 * Adds voices into an interleaved stereo buffer by linear interpolation between clip frames. Mix
 * clears the buffer, and each audible voice either goes through MixVoice, which picks decoded
 * samples or a stream as the frame source for MixFrames, or, at zero gain, only has its position
 * moved by AdvanceVoice. Advance takes that second path for the voices it is given. Both paths
 * share Step, so a voice keeps the same pace whether it is heard or not. What lasts between calls
 * lives in the Voice.
 */
#include "engine/audio/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Limiter.h"

namespace engine {
namespace {

constexpr float kMaxPitch = 3.0f;
constexpr float kSilentDecibels = -80.0f;

float ClampVolume(float volume) {
    // NaN is the one value not equal to itself; it becomes silence here, since clamp would let it
    // through into the sum.
    return volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0;
}

}  // namespace

float DecibelsToGain(float decibels) {
    // Written as a negated comparison so that NaN also gives silence. Otherwise -20 dB gives 0.1
    // and 0 dB gives 1.
    if (!(decibels > kSilentDecibels)) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

double SoundMixer::Step(const Voice& voice) const {
    // Negative or absurd pitches would run the position outside the clip.
    const float pitch = voice.pitch == voice.pitch ? std::clamp(voice.pitch, 0.0f, kMaxPitch) : 0;
    // Clip frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz output moves 0.91875
    // frames each time. The clip must not be null.
    return double(pitch) * voice.clip->SampleRate() / outputRate;
}

void SoundMixer::AdvanceVoice(Voice& voice, size_t frames) const {
    const double length = double(voice.clip->FrameCount());
    voice.position += Step(voice) * double(frames);
    if (voice.position < length) return;
    if (voice.loop) {
        // One long advance may pass the end several times: at length 100, position 340 wraps to
        // 40.
        voice.position = std::fmod(voice.position, length);
    } else {
        voice.Halt();
    }
}

namespace {

// The frames of a clip decoded whole, read as a ClipStream is.
struct WholeFrames {
    const float* samples;
    int channels;

    const float* At(size_t index) const { return samples + index * size_t(channels); }
    const float* First() const { return samples; }
};

// Adds `voice` over `out` from `frames`, advancing it; a stream that fails stops the voice.
template <class Frames>
void MixFrames(Voice& voice, Frames& frames, double step, float gain, std::span<float> out) {
    const size_t length = voice.clip->FrameCount();
    // For mono the right side reads channel 0 as well.
    const int right = voice.clip->Channels() > 1 ? 1 : 0;
    const size_t count = out.size() / SoundMixer::kChannels;
    double position = voice.position;

    for (size_t f = 0; f < count; ++f) {
        const size_t index = size_t(position);
        const float frac = float(position - double(index));
        const float* a = frames.At(index);
        if (!a) {
            voice.Halt();
            return;
        }
        // Copied before At is called again, so nothing depends on the first pointer outliving the
        // second call.
        const float left0 = a[0], right0 = a[right];
        // The frame after the last is the first again when looping, silence otherwise.
        const float* b = index + 1 < length ? frames.At(index + 1)
                         : voice.loop       ? frames.First()
                                            : nullptr;
        const float left1 = b ? b[0] : left0, right1 = b ? b[right] : right0;
        // No next frame before the clip's end means the source failed; on the last frame of a clip
        // that does not loop it is expected.
        if (!b && index + 1 < length) {
            voice.Halt();
            return;
        }
        out[f * 2] += gain * (left0 + (left1 - left0) * frac);
        out[f * 2 + 1] += gain * (right0 + (right1 - right0) * frac);

        position += step;
        if (position >= double(length)) {
            if (!voice.loop) {
                voice.Halt();
                return;
            }
            position = std::fmod(position, double(length));
        }
    }
    // Written back only when the voice goes on; the early returns leave the zero that Halt has
    // set.
    voice.position = position;
}

}  // namespace

void SoundMixer::MixVoice(Voice& voice, float gain, std::span<float> out) const {
    const AudioClip& clip = *voice.clip;
    if (!clip.IsStreamed()) {
        WholeFrames frames{clip.Samples().data(), clip.Channels()};
        MixFrames(voice, frames, Step(voice), gain, out);
        return;
    }
    // A stream left from another clip is replaced, or the voice would play the old sound.
    if (!voice.stream || &voice.stream->Clip() != &clip)
        voice.stream = std::make_unique<ClipStream>(voice.clip);
    MixFrames(voice, *voice.stream, Step(voice), gain, out);
}

void SoundMixer::Mix(std::span<Voice* const> voices, float masterGain, std::span<float> out,
                     Limiter* limiter) const {
    std::fill(out.begin(), out.end(), 0.0f);
    const float master = masterGain == masterGain ? std::max(masterGain, 0.0f) : 0.0f;
    for (Voice* voice : voices) {
        if (!voice->IsAudible()) continue;
        if (!voice->clip || voice->clip->FrameCount() == 0) {
            voice->Halt();
            continue;
        }
        const float gain = voice->mute ? 0.0f : ClampVolume(voice->volume) * master;
        // Silent voices skip reading and decoding but still move on, so unmuting resumes at the
        // right place.
        if (gain == 0.0f) {
            AdvanceVoice(*voice, out.size() / kChannels);
        } else {
            MixVoice(*voice, gain, out);
        }
    }
    // The limiter must see the unclipped sum, so the hard clamp comes after it.
    if (limiter) limiter->Process(out);
    for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
}

void SoundMixer::Advance(std::span<Voice* const> voices, size_t frames) const {
    for (Voice* voice : voices) {
        if (!voice->IsAudible()) continue;
        if (!voice->clip || voice->clip->FrameCount() == 0) {
            voice->Halt();
            continue;
        }
        AdvanceVoice(*voice, frames);
    }
}

}  // namespace engine
