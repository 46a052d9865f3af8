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

// Both cut the sound at `maxSeconds` (noted in `warning`).

// Reads a RIFF/WAVE file: integer PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits,
// plain or extensible format. False with `error` set when the bytes are not a usable WAV.
bool DecodeWav(std::span<const uint8_t> bytes, double maxSeconds, DecodedSound& out,
               std::string& error);

// Reads an Ogg Vorbis stream. False with `error` set when it cannot be decoded.
bool DecodeOggVorbis(std::span<const uint8_t> bytes, double maxSeconds, DecodedSound& out,
                     std::string& error);

}  // namespace engine
