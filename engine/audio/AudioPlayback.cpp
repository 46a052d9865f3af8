#include "engine/audio/AudioPlayback.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {

void AudioPlayback::Update(double seconds, std::span<Voice* const> voices, float masterGain) {
    if (seconds > 0.0) owedFrames += seconds * mixer.OutputRate();
    const size_t frames = size_t(std::floor(owedFrames));
    owedFrames -= double(frames);

    if (device && device->IsLost()) {
        Log::Warning("Audio: output device lost; the game continues without sound");
        device.reset();
    }
    if (!device) {
        mixer.Advance(voices, frames);
        return;
    }

    // Top the queue up when it runs low (the first frame, after a hitch) and never let it
    // pile up beyond the limit: what would not fit passes unheard.
    const size_t queued = device->QueuedFrames();
    const size_t toMix =
        queued + frames < kTargetQueuedFrames ? kTargetQueuedFrames - queued : frames;
    const size_t room = queued < kMaxQueuedFrames ? kMaxQueuedFrames - queued : 0;
    const size_t heard = std::min(toMix, room);
    mixer.Advance(voices, toMix - heard);

    block.resize(kBlockFrames * SoundMixer::kChannels);
    for (size_t done = 0; done < heard;) {
        const size_t count = std::min(kBlockFrames, heard - done);
        const std::span<float> out(block.data(), count * SoundMixer::kChannels);
        mixer.Mix(voices, masterGain, out, &limiter);
        device->Queue(out);
        done += count;
    }
}

}  // namespace engine
