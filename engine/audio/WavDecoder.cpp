/*
 * Decodes a RIFF/WAVE file held in memory into interleaved floats from -1 to 1. DecodeWav walks
 * the chunks, lets ParseFormat check the first fmt chunk and keeps a view of the first data chunk.
 * Only after the walk does it work out the frame count, apply the limits and convert the samples
 * one by one with ConvertSample. That last step relies on ParseFormat having let through only the
 * tags and sample sizes it handles. The data view points into the caller's bytes, which must stay
 * alive during the call.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundDecoders.h"

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t ReadU16(const uint8_t* p) {
    // Put together byte by byte, so the result depends neither on the host's byte order nor on the
    // alignment of p.
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t ReadU32(const uint8_t* p) {
    // Each byte is widened to unsigned first; shifting a promoted int by 24 could reach the sign
    // bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    uint32_t sampleRate = 0;
    int bits = 0;
};

// Checks everything the sample loop relies on: a known tag, whole-byte sample sizes and at least
// one channel. On failure `format` may be partly filled.
bool ParseFormat(std::span<const uint8_t> chunk, Format& format, std::string& error) {
    if (chunk.size() < 16) {
        error = "fmt chunk is " + std::to_string(chunk.size()) + " bytes, needs 16";
        return false;
    }
    format.tag = ReadU16(&chunk[0]);
    format.channels = ReadU16(&chunk[2]);
    format.sampleRate = ReadU32(&chunk[4]);
    format.bits = ReadU16(&chunk[14]);
    if (format.tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (chunk.size() < 26) {
            error = "extensible fmt chunk too short";
            return false;
        }
        // The tag is replaced before the checks below, so an extensible file is treated just like
        // a plain one.
        format.tag = ReadU16(&chunk[24]);
    }
    if (format.tag != kFormatPcm && format.tag != kFormatFloat) {
        error = "unsupported sample format " + std::to_string(format.tag) +
                " (only integer PCM and float)";
        return false;
    }
    const bool intBitsOk = format.tag == kFormatPcm && (format.bits == 8 || format.bits == 16 ||
                                                        format.bits == 24 || format.bits == 32);
    const bool floatBitsOk = format.tag == kFormatFloat && (format.bits == 32 || format.bits == 64);
    if (!intBitsOk && !floatBitsOk) {
        error = "unsupported sample size of " + std::to_string(format.bits) + " bits";
        return false;
    }
    if (format.channels < 1 || format.channels > AudioClip::kMaxChannels) {
        error = "unsupported channel count " + std::to_string(format.channels);
        return false;
    }
    if (format.sampleRate < uint32_t(AudioClip::kMinSampleRate) ||
        format.sampleRate > uint32_t(AudioClip::kMaxSampleRate)) {
        error = "unsupported sample rate " + std::to_string(format.sampleRate);
        return false;
    }
    return true;
}

// Reads bits / 8 bytes at p, which the caller must have available. Integers are divided by the
// size of their negative range, so the lowest value gives exactly -1.
float ConvertSample(const uint8_t* p, const Format& format) {
    if (format.tag == kFormatFloat) {
        if (format.bits == 32) {
            float value;
            // Copied because p need not be aligned for a float.
            std::memcpy(&value, p, sizeof value);
            return value;
        }
        double value;
        std::memcpy(&value, p, sizeof value);
        return float(value);
    }
    switch (format.bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (int(p[0]) - 128) / 128.0f;
        case 16:
            return int16_t(ReadU16(p)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the shift back down spreads the
            // sign: FF FF FF becomes 0xFFFFFF00 and then -1.
            const int32_t value =
                int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >>
                8;
            return value / 8388608.0f;
        }
        default:
            // Divided as a double, because a float cannot hold all 32-bit integers; rounding to
            // float happens once, at the end.
            return float(int32_t(ReadU32(p)) / 2147483648.0);
    }
}

}  // namespace

bool DecodeWav(std::span<const uint8_t> bytes, const DecodeLimits& limits, DecodedSound& out,
               std::string& error) {
    // The size test comes first, so the comparisons never read past a short buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    Format format;
    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;

    // Chunks until the end of the bytes: the RIFF size is often wrong in streamed files.
    size_t offset = 12;
    // A tail too short for a chunk header ends the walk without an error. The condition also keeps
    // `available` from wrapping below zero.
    while (offset + 8 <= bytes.size()) {
        const uint8_t* header = bytes.data() + offset;
        const uint32_t declared = ReadU32(header + 4);
        const size_t available = bytes.size() - offset - 8;
        const bool isData = std::memcmp(header, "data", 4) == 0;
        size_t size = declared;
        if (size > available) {
            if (!isData) {
                error = "chunk '" + std::string(reinterpret_cast<const char*>(header), 4) +
                        "' runs past the end of the file";
                return false;
            }
            out.warning = "data chunk runs past the end of the file; using the part present";
            size = available;
        }
        const std::span<const uint8_t> payload = bytes.subspan(offset + 8, size);
        // Later fmt chunks are ignored, as are later data chunks.
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            if (!ParseFormat(payload, format, error)) return false;
            haveFormat = true;
        } else if (isData && !haveData) {
            // Only the view is kept, so a data chunk that comes before fmt works too.
            data = payload;
            haveData = true;
        }
        // A chunk of 5 bytes takes 8 + 5 + 1 = 14.
        offset += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return false;
    }
    if (!haveData) {
        error = "no data chunk";
        return false;
    }

    const size_t bytesPerSample = size_t(format.bits / 8);
    const size_t frameBytes = bytesPerSample * size_t(format.channels);
    // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo, at 4 bytes a frame, give
    // 250 frames. frameBytes cannot be zero after ParseFormat.
    size_t frames = data.size() / frameBytes;
    const size_t maxFrames = size_t(limits.maxSeconds * format.sampleRate);
    if (frames > maxFrames) {
        out.warning = "longer than the longest clip allowed; cut to " +
                      std::to_string(int(limits.maxSeconds)) + " s";
        frames = maxFrames;
    }
    // Asked after the cut, so a long file is judged by what is left of it, and before the resize,
    // so a refused sound allocates nothing.
    if (std::string refused = OverSampleBudget(frames, format.channels, limits); !refused.empty()) {
        error = std::move(refused);
        return false;
    }
    out.sampleRate = int(format.sampleRate);
    out.channels = format.channels;
    out.samples.resize(frames * size_t(format.channels));
    for (size_t i = 0; i < out.samples.size(); ++i) {
        const float value = ConvertSample(data.data() + i * bytesPerSample, format);
        // NaN or out-of-range floats would poison the whole mix.
        out.samples[i] = value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    return true;
}

}  // namespace engine
