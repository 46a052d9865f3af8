#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// PCM as the decoders hand it over, before it becomes an AudioClip.
struct DecodedSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    std::string warning;         // set when the file was usable but not quite right
};

// What a decoder may produce: longer sounds are cut at `maxSeconds` (noted in `warning`);
// sounds that would decode to more than `maxSamples` samples are refused before they are
// decoded where the header tells, and as soon as they get there otherwise.
struct DecodeLimits {
    double maxSeconds = 0;
    size_t maxSamples = 0;
};

// Why a sound of this shape is refused, or empty.
std::string OverSampleBudget(uint64_t frames, int channels, const DecodeLimits& limits);

// Reads a RIFF/WAVE file: integer PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits,
// plain or extensible format. False with `error` set when the bytes are not a usable WAV.
bool DecodeWav(std::span<const uint8_t> bytes, const DecodeLimits& limits, DecodedSound& out,
               std::string& error);

// Reads an Ogg Vorbis stream. False with `error` set when it cannot be decoded.
bool DecodeOggVorbis(std::span<const uint8_t> bytes, const DecodeLimits& limits, DecodedSound& out,
                     std::string& error);

}  // namespace engine
