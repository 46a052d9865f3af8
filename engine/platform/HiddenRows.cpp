/*
 * Finds how far full-width opaque quads cover a window from its top and bottom edges, by
 * collecting their row spans, sorting them and growing a covered strip inwards from each edge.
 */
#include "engine/platform/HiddenRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/Bitmap.h"

namespace engine {

HiddenRows RowsHiddenBy(const OverlayDraw& overlay, glm::ivec2 size) {
    // The rows each such quad spans, from the top.
    std::vector<std::pair<float, float>> spans;
    const auto width = static_cast<float>(size.x);
    for (const QuadDraw& quad : overlay.quads) {
        const ScreenRect& r = quad.rect;
        const bool plain = !quad.texture || quad.texture->empty();
        if (!plain || quad.color.a < 1 || quad.clip || r.x > 0 || r.x + r.width < width ||
            r.height <= 0)
            continue;
        spans.emplace_back(r.y, r.y + r.height);
    }
    std::sort(spans.begin(), spans.end());
    float top = 0;
    // In order of start, a span beginning past the strip leaves a gap, so it cannot extend it:
    // 0-30 and 20-50 give 50, while 60-80 adds nothing.
    for (const auto& [from, to] : spans)
        if (from <= top) top = std::max(top, to);
    auto bottom = static_cast<float>(size.y);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        if (it->second >= bottom) bottom = std::min(bottom, it->first);
    // Only rows covered whole.
    HiddenRows rows;
    // Rounded towards fewer rows: a top strip ending at 50.5 hides 50.
    rows.top = std::clamp(static_cast<int>(std::floor(top)), 0, size.y);
    // Limited to the rows the top left over, so a fully covered window is not counted twice.
    rows.bottom = std::clamp(size.y - static_cast<int>(std::ceil(bottom)), 0, size.y - rows.top);
    return rows;
}

}  // namespace engine
