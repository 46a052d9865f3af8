/*
 * Scales both samples of a stereo frame by the same gain, taken from the louder one, so the
 * balance between left and right is kept.
 */
#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

// At 48000 Hz and 0.25 s this is 1 - exp(-1/12000), about 0.000083 a frame, which covers some 63%
// of the way back in 0.25 s.
Limiter::Limiter(int sampleRate, float releaseSeconds)
    : recovery(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 1e-3f) *
                                        float(std::max(sampleRate, 1))))) {}

void Limiter::Process(std::span<float> stereo) {
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        const float peak = std::max(std::fabs(stereo[i]), std::fabs(stereo[i + 1]));
        // A peak of 1.9 wants 0.95 / 1.9 = 0.5 and so comes out at 0.95.
        const float wanted = peak > kCeiling ? kCeiling / peak : 1.0f;
        // Down at once, back up slowly; never above what this frame allows.
        gain = wanted < gain ? wanted : gain + (wanted - gain) * recovery;
        stereo[i] *= gain;
        stereo[i + 1] *= gain;
    }
}

}  // namespace engine
