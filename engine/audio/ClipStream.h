#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbisStream.h"

namespace engine {

// Decodes a streamed clip for one voice as it plays: a window of at most kWindowFrames frames
// moves forward through the clip and seeks back when the voice loops or is moved. The clip's
// first frame is kept aside, so a loop's last frame runs on into it without moving the window.
// Damage found while playing stops the stream for good, with one warning naming the clip.
class ClipStream {
public:
    static constexpr size_t kWindowFrames = 8192;

    // Opens `clip` (a streamed one) and decodes its first frames.
    explicit ClipStream(std::shared_ptr<const AudioClip> clip);

    const AudioClip& Clip() const { return *clip; }

    // The samples of frame `index` (below the clip's FrameCount), valid until the next call;
    // null once the stream is damaged.
    const float* At(size_t index) {
        if (index - first < count) return window.data() + (index - first) * channels;
        return Load(index);
    }
    // The clip's first frame, without moving the window; null when the stream is damaged.
    const float* First() const { return damaged ? nullptr : head.data(); }

    bool Damaged() const { return damaged; }
    // Frames decoded and held now; never more than kWindowFrames.
    size_t HeldFrames() const { return count; }

private:
    const float* Load(size_t index);
    // Decodes on from the end of the window until it is full or the clip ends; false on damage.
    bool Fill();
    void Fail(size_t index, const std::string& why);

    std::shared_ptr<const AudioClip> clip;
    OggVorbisStream stream;
    size_t channels;
    std::vector<float> window;  // kWindowFrames frames
    std::vector<float> head;    // frame 0
    size_t first = 0;           // the clip frame at the window's start
    size_t count = 0;           // frames held from `first`
    bool damaged = false;
};

}  // namespace engine
