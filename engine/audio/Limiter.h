#pragma once

#include <span>

namespace engine {

// Keeps the mixed stream below full scale: the gain drops at once when a frame would pass the
// ceiling and recovers over `releaseSeconds`, so a loud sum of sounds is briefly quieter
// instead of clipped. Quieter streams pass unchanged. The gain carries from block to block.
class Limiter {
public:
    static constexpr float kCeiling = 0.95f;  // about -0.45 dB of full scale

    explicit Limiter(int sampleRate, float releaseSeconds = 0.25f);

    // Limits interleaved stereo in place.
    void Process(std::span<float> stereo);
    // The gain applied to the last frame (1 when nothing was limited).
    float Gain() const { return gain; }

private:
    float recovery;  // the share of the way back to full gain made each frame
    float gain = 1.0f;
};

}  // namespace engine
