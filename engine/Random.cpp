/*
 * Draws numbers from one mt19937 that all callers share, each draw under its mutex. The seed comes
 * from the random device until InitState sets one, after which the same calls in the same order
 * repeat their results.
 */
#include "engine/Random.h"

#include <mutex>
#include <random>

namespace engine {
namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937 engine{std::random_device{}()};
};

Generator& Shared() {
    static Generator generator;
    return generator;
}

}  // namespace

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    // 24 random bits over [0, 1] with both ends reachable.
    const float unit = static_cast<float>(g.engine() >> 8) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * unit;
}

int Random::Range(int min, int max) {
    // The distribution needs a non-empty range: (0, 3) draws 0, 1 or 2, while (3, 3) returns 3
    // without advancing the generator.
    if (max <= min) return min;
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    return std::uniform_int_distribution<int>(min, max - 1)(g.engine);
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

void Random::InitState(uint32_t seed) {
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    g.engine.seed(seed);
}

}  // namespace engine
