// Feeds arbitrary bytes to the sound decoders: a clip file from the content (or a damaged one)
// must give a clip or a clear error, never a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Log::Capture quiet;  // warnings about cut or truncated data are expected
    quiet.Clear();
    std::string error;
    const auto clip =
        engine::AudioClip::Decode(std::span<const uint8_t>(data, size), "fuzz", error);
    if (clip && clip->Samples().size() != clip->FrameCount() * size_t(clip->Channels()))
        __builtin_trap();
    return 0;
}
