#pragma once

#include <cstdint>

namespace engine {

// How a picture is read between its pixels and beyond its edges (a model file's sampler). The
// defaults are what surfaces get without one: repeating, bilinear, the nearest mip level.
struct TextureSampler {
    enum class Wrap : uint8_t { Repeat, Clamp, MirroredRepeat };
    enum class Filter : uint8_t { Nearest, Linear };
    // Minification: no mip levels, the nearest one, or a blend of the two nearest.
    enum class Mip : uint8_t { None, Nearest, Linear };

    Wrap wrapS = Wrap::Repeat;  // along u
    Wrap wrapT = Wrap::Repeat;  // along v
    Filter mag = Filter::Linear;
    Filter min = Filter::Linear;
    Mip mip = Mip::Nearest;

    bool operator==(const TextureSampler&) const = default;
    // Distinct for every distinct sampler, below 256.
    uint32_t Key() const {
        return static_cast<uint32_t>(wrapS) | static_cast<uint32_t>(wrapT) << 2 |
               static_cast<uint32_t>(mag) << 4 | static_cast<uint32_t>(min) << 5 |
               static_cast<uint32_t>(mip) << 6;
    }
};

}  // namespace engine
