#pragma once

#include <cstddef>
#include <span>

namespace engine {

// Where mixed sound goes: a queue of interleaved stereo float frames that plays at the
// mixer's rate. The SDL device implements it; tests use a fake.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Frames queued and not yet played.
    virtual size_t QueuedFrames() = 0;
    virtual void Queue(std::span<const float> samples) = 0;
    // True once the device has gone away (unplugged, driver gone); it does not come back.
    virtual bool IsLost() = 0;
};

}  // namespace engine
