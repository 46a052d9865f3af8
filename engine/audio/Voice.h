#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipStream.h"

namespace engine {

// One sound being played: the clip, its playback settings and how far it has got. A source
// owns one for its clip and one per one-shot; the mixer reads and advances them.
struct Voice {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;  // 0 to 1
    float pitch = 1.0f;   // playback speed; 0 stands still
    bool loop = false;
    bool mute = false;      // keeps playing, silently
    bool playing = false;   // cleared when a clip that does not loop reaches its end
    bool paused = false;    // holds the position while playing
    double position = 0.0;  // in frames of the clip
    // Decodes a streamed clip while it sounds; the mixer opens it, stopping lets it go.
    std::unique_ptr<ClipStream> stream;

    // Starts the clip from its beginning (restarts it if already playing).
    void Start() {
        position = 0.0;
        paused = false;
        playing = clip != nullptr && clip->FrameCount() > 0;
    }
    void Halt() {
        playing = false;
        paused = false;
        position = 0.0;
        stream.reset();
    }
    bool IsAudible() const { return playing && !paused; }
};

}  // namespace engine
