#pragma once

#include <cstdint>

namespace engine {

// The game's one shared random generator.
class Random {
public:
    // Both ends included.
    static float Range(float min, float max);
    // Upper end excluded; returns min when max <= min.
    static int Range(int min, int max);
    // 0..1, both included.
    static float value();
    static void InitState(uint32_t seed);
};

}  // namespace engine
