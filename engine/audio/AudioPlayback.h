#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/SoundMixer.h"

namespace engine {

// Plays the game's sound in step with its frames: each frame mixes the real time that passed
// into the device's queue. With no device, or once it is lost, the voices still advance, so a
// clip finishes after its length whether or not anyone hears it. What is heard goes through a
// limiter, so sounds that add up past full scale do not clip.
class AudioPlayback {
public:
    // Frames kept queued ahead of the device (about 43 ms at 48 kHz), and the most ever queued.
    static constexpr size_t kTargetQueuedFrames = 2048;
    static constexpr size_t kMaxQueuedFrames = 4 * kTargetQueuedFrames;

    explicit AudioPlayback(int outputRate = SoundMixer::kDefaultRate)
        : mixer(outputRate), limiter(outputRate) {}

    // The device to play on; null plays silently.
    void SetDevice(std::unique_ptr<AudioDevice> newDevice) { device = std::move(newDevice); }
    bool HasDevice() const { return device != nullptr; }
    const SoundMixer& Mixer() const { return mixer; }

    // Lets `seconds` pass for the voices, mixing them at `masterGain` into the device. A lost
    // device is dropped with one log line and the game carries on silently.
    void Update(double seconds, std::span<Voice* const> voices, float masterGain);

private:
    static constexpr size_t kBlockFrames = 1024;

    SoundMixer mixer;
    Limiter limiter;
    std::unique_ptr<AudioDevice> device;
    double owedFrames = 0.0;  // the fraction of a frame carried to the next update
    std::vector<float> block;
};

}  // namespace engine
