#include "engine/audio/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Limiter.h"

namespace engine {
namespace {

constexpr float kMaxPitch = 3.0f;
constexpr float kSilentDecibels = -80.0f;

float ClampVolume(float volume) {
    return volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0;
}

}  // namespace

float DecibelsToGain(float decibels) {
    if (!(decibels > kSilentDecibels)) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

double SoundMixer::Step(const Voice& voice) const {
    // Negative or absurd pitches would run the position outside the clip.
    const float pitch = voice.pitch == voice.pitch ? std::clamp(voice.pitch, 0.0f, kMaxPitch) : 0;
    return double(pitch) * voice.clip->SampleRate() / outputRate;
}

void SoundMixer::AdvanceVoice(Voice& voice, size_t frames) const {
    const double length = double(voice.clip->FrameCount());
    voice.position += Step(voice) * double(frames);
    if (voice.position < length) return;
    if (voice.loop) {
        voice.position = std::fmod(voice.position, length);
    } else {
        voice.Halt();
    }
}

void SoundMixer::MixVoice(Voice& voice, float gain, std::span<float> out) const {
    const AudioClip& clip = *voice.clip;
    const float* samples = clip.Samples().data();
    const size_t length = clip.FrameCount();
    const int channels = clip.Channels();
    const int right = channels > 1 ? 1 : 0;
    const double step = Step(voice);
    const size_t frames = out.size() / kChannels;
    double position = voice.position;

    for (size_t f = 0; f < frames; ++f) {
        const size_t index = size_t(position);
        const float frac = float(position - double(index));
        // The frame after the last is the first again when looping, silence otherwise.
        const size_t next = index + 1 < length ? index + 1 : (voice.loop ? 0 : index);
        const float* a = samples + index * channels;
        const float* b = samples + next * channels;
        out[f * 2] += gain * (a[0] + (b[0] - a[0]) * frac);
        out[f * 2 + 1] += gain * (a[right] + (b[right] - a[right]) * frac);

        position += step;
        if (position >= double(length)) {
            if (!voice.loop) {
                voice.Halt();
                return;
            }
            position = std::fmod(position, double(length));
        }
    }
    voice.position = position;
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
        if (gain == 0.0f) {
            AdvanceVoice(*voice, out.size() / kChannels);
        } else {
            MixVoice(*voice, gain, out);
        }
    }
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
