// Feeds arbitrary bytes to the sound decoders: a clip file from the content (or a damaged one)
// must give a clip or a clear error, never a crash, a hang or an unbounded allocation. A
// streamed clip is played a while, with a jump back, as a looping voice plays it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipStream.h"

namespace {

// Enough to cross several windows; a stream may declare hours.
constexpr size_t kPlayedFrames = 4 * engine::ClipStream::kWindowFrames;

void Play(const std::shared_ptr<const engine::AudioClip>& clip) {
    engine::ClipStream stream(clip);
    const size_t frames = std::min(clip->FrameCount(), kPlayedFrames);
    for (size_t i = 0; i < frames && stream.At(i); ++i) {
    }
    if (stream.At(clip->FrameCount() - 1)) stream.At(1);
    if (stream.HeldFrames() > engine::ClipStream::kWindowFrames) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Log::Capture quiet;  // warnings about cut or truncated data are expected
    quiet.Clear();
    std::string error;
    const auto clip =
        engine::AudioClip::Decode(std::span<const uint8_t>(data, size), "fuzz", error);
    if (!clip) return 0;
    if (clip->IsStreamed()) {
        Play(clip);
    } else if (clip->Samples().size() != clip->FrameCount() * size_t(clip->Channels())) {
        __builtin_trap();
    }
    return 0;
}
