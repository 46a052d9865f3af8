#pragma once

#include <cstddef>
#include <span>

#include "engine/audio/Voice.h"

namespace engine {
class Limiter;
}

namespace engine {

// Mixes voices into the stereo float stream the device plays. Pure: it owns nothing and
// touches only the voices it is given, so it is tested on its buffer.
class SoundMixer {
public:
    static constexpr int kChannels = 2;
    static constexpr int kDefaultRate = 48000;

    explicit SoundMixer(int outputRate = kDefaultRate) : outputRate(outputRate) {}

    int OutputRate() const { return outputRate; }

    // Overwrites `out` (interleaved stereo, out.size() / 2 frames) with the sum of every
    // audible voice at volume × masterGain, resampled to the output rate by pitch, and
    // advances the voices by as many frames. Mono plays on both sides; of more than two
    // channels the first two are used. The sum goes through `limiter` when there is one, then
    // is clipped to [-1, 1].
    void Mix(std::span<Voice* const> voices, float masterGain, std::span<float> out,
             Limiter* limiter = nullptr) const;

    // Advances the voices by `frames` output frames exactly as Mix would, producing nothing:
    // how time passes for sound when no device listens.
    void Advance(std::span<Voice* const> voices, size_t frames) const;

private:
    double Step(const Voice& voice) const;
    void AdvanceVoice(Voice& voice, size_t frames) const;
    void MixVoice(Voice& voice, float gain, std::span<float> out) const;

    int outputRate;
};

// Gain of a level in decibels; -80 dB and below is silence.
float DecibelsToGain(float decibels);

}  // namespace engine
