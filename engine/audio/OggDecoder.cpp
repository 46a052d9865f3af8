#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundDecoders.h"

// Debian's libstb carries the compiled decoder; the header is used for its declarations only.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

bool DecodeOggVorbis(std::span<const uint8_t> bytes, double maxSeconds, DecodedSound& out,
                     std::string& error) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        error = "not an Ogg stream";
        return false;
    }
    if (bytes.size() > size_t(INT_MAX)) {
        error = "file too large";
        return false;
    }
    int openError = 0;
    std::unique_ptr<stb_vorbis, decltype(&stb_vorbis_close)> vorbis(
        stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &openError, nullptr),
        &stb_vorbis_close);
    if (!vorbis) {
        error =
            "not a readable Ogg Vorbis stream (decoder error " + std::to_string(openError) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    if (info.channels < 1 || info.channels > AudioClip::kMaxChannels) {
        error = "unsupported channel count " + std::to_string(info.channels);
        return false;
    }
    if (info.sample_rate < unsigned(AudioClip::kMinSampleRate) ||
        info.sample_rate > unsigned(AudioClip::kMaxSampleRate)) {
        error = "unsupported sample rate " + std::to_string(info.sample_rate);
        return false;
    }
    out.sampleRate = int(info.sample_rate);
    out.channels = info.channels;
    out.samples.clear();

    const size_t maxFrames = size_t(maxSeconds * info.sample_rate);
    size_t frames = 0;
    for (;;) {
        int channels = 0;
        float** output = nullptr;
        const int got = stb_vorbis_get_frame_float(vorbis.get(), &channels, &output);
        if (got <= 0) break;
        if (channels != out.channels) {
            error = "channel count changes inside the stream";
            return false;
        }
        const size_t take = std::min(size_t(got), maxFrames - frames);
        for (size_t f = 0; f < take; ++f) {
            for (int c = 0; c < channels; ++c) {
                const float value = output[c][f];
                out.samples.push_back(value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f);
            }
        }
        frames += take;
        if (frames == maxFrames) {
            out.warning = "longer than the longest clip allowed; cut to " +
                          std::to_string(int(maxSeconds)) + " s";
            break;
        }
    }
    // A stream whose packets stop making sense ends early; what was decoded still plays.
    const int streamError = stb_vorbis_get_error(vorbis.get());
    if (frames == 0 && streamError != 0) {
        error = "no audio could be decoded (decoder error " + std::to_string(streamError) + ")";
        return false;
    }
    return true;
}

}  // namespace engine
