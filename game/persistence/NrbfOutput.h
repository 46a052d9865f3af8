#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "game/persistence/NrbfFormat.h"

namespace nrbf {

// Appends the format's little-endian values and length-prefixed strings to a byte buffer.
class Output {
public:
    explicit Output(std::vector<uint8_t>& bytes) : bytes(bytes) {}

    void U8(uint8_t v) { bytes.push_back(v); }
    void Record(RecordType t) { U8(static_cast<uint8_t>(t)); }
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        bytes.insert(bytes.end(), b, b + 4);
    }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        I32(static_cast<int32_t>(u));
    }
    // The byte count as a 7-bit varint, then the UTF-8 bytes.
    void String(std::string_view s) {
        auto n = static_cast<uint32_t>(s.size());
        while (n >= 0x80) {
            U8(uint8_t(n | 0x80));
            n >>= 7;
        }
        U8(uint8_t(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }

private:
    std::vector<uint8_t>& bytes;
};

}  // namespace nrbf
