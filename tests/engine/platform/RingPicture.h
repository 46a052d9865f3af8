#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/platform/Bitmap.h"

namespace engine::testing {

// A ring of soft edges between the radii (a disc from below 0), red along x and green down y,
// so a texel out of place shows; blue where it has no ink.
inline std::shared_ptr<const Bitmap> RingPicture(int side, float inner, float outer) {
    Bitmap image = Bitmap::Filled(side, side, 0, 0, 200, 0);
    const float centre = static_cast<float>(side) / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float r = std::hypot(static_cast<float>(x) + 0.5f - centre,
                                       static_cast<float>(y) + 0.5f - centre);
            const float ink = std::clamp(std::min(r - inner, outer - r) + 0.5f, 0.0f, 1.0f);
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = static_cast<uint8_t>(x * 256 / side);
            p[1] = static_cast<uint8_t>(y * 256 / side);
            p[3] = static_cast<uint8_t>(std::lround(ink * 255));
        }
    return std::make_shared<const Bitmap>(std::move(image));
}

}  // namespace engine::testing
