#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Hostile files made at test time, so no bomb is ever committed.
namespace bombs {

// A valid grey PNG of width x height black pixels. Its zero rows compress about a thousand to
// one, so a picture of gigabytes takes a few megabytes at most.
std::vector<uint8_t> BlackPng(uint32_t width, uint32_t height);

// An Ogg Vorbis stream of `seconds` of silence; silence encodes to a few bytes a second
// whatever the channels and the rate.
std::vector<uint8_t> SilentOgg(int channels, long rate, double seconds);

// An Ogg Vorbis stream of `seconds` whose samples are `sample(frame, channel)`.
std::vector<uint8_t> EncodedOgg(int channels, long rate, double seconds,
                                const std::function<float(long, int)>& sample);

// Writes bytes to a file, replacing it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace bombs
