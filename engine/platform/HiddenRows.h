#pragma once

#include <glm/vec2.hpp>

#include "engine/platform/DrawList.h"

namespace engine {

// Rows of a window that the overlay hides whole, at its top and bottom.
struct HiddenRows {
    int top = 0;
    int bottom = 0;
};

// The rows at the top and bottom of a window of `size` that plain, opaque, unclipped quads of
// the overlay cover across its whole width (an ad's banner strip): the 3D views need not be
// drawn there.
HiddenRows RowsHiddenBy(const OverlayDraw& overlay, glm::ivec2 size);

}  // namespace engine
