#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioDevice.h"

namespace engine {

// The sound card, through SDL: a stereo float stream fed from the main thread each frame.
class AudioOutput : public AudioDevice {
public:
    // Opens the default output device at `sampleRate`. Answers null, after one log line,
    // when `mute` is set or there is no usable device; the game then plays silently.
    static std::unique_ptr<AudioDevice> Open(int sampleRate, bool mute);

    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    size_t QueuedFrames() override;
    void Queue(std::span<const float> samples) override;
    bool IsLost() override;

private:
    explicit AudioOutput(uint32_t device) : device(device) {}

    uint32_t device;
};

}  // namespace engine
