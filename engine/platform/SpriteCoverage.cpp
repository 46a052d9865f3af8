#include "engine/platform/SpriteCoverage.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Bitmap.h"

namespace engine {

namespace {

// Smaller quads are drawn whole: their few pixels cost less than more triangles.
constexpr float kMinSide = 32;
// The quad is cut into at most this many cells a side.
constexpr int kGrid = 32;
// Cut only when at most this share of the cells is kept.
constexpr float kMostKept = 0.8f;

}  // namespace

int SpriteCoverage::Table::Inked(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, 0, width);
    x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height);
    y1 = std::clamp(y1, 0, height);
    if (x0 >= x1 || y0 >= y1) return 0;
    const auto at = [this](int x, int y) { return sums[static_cast<size_t>(y) * (width + 1) + x]; };
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
}

SpriteCoverage::Table& SpriteCoverage::TableFor(const std::shared_ptr<const Bitmap>& picture) {
    Table& table = tables[picture.get()];
    if (table.picture.lock() == picture) return table;
    // A picture gone and another at its address: forget the dead ones while here.
    for (auto it = tables.begin(); it != tables.end();)
        it = it->second.picture.expired() && it->first != picture.get() ? tables.erase(it)
                                                                        : std::next(it);
    table = Table();
    table.picture = picture;
    table.width = picture->width;
    table.height = picture->height;
    const size_t stride = static_cast<size_t>(table.width) + 1;
    table.sums.assign(stride * (static_cast<size_t>(table.height) + 1), 0);
    for (int y = 0; y < table.height; ++y) {
        int row = 0;
        for (int x = 0; x < table.width; ++x) {
            const uint8_t alpha = picture->Pixel(x, y)[3];
            row += alpha > 0 ? 1 : 0;
            table.opaque = table.opaque && alpha == 255;
            table.sums[(y + 1) * stride + x + 1] = table.sums[y * stride + x + 1] + row;
        }
    }
    return table;
}

bool SpriteCoverage::Opaque(const std::shared_ptr<const Bitmap>& picture) {
    return picture && !picture->empty() && TableFor(picture).opaque;
}

std::vector<SpriteCoverage::Piece> SpriteCoverage::Pieces(
    const std::shared_ptr<const Bitmap>& picture, const ScreenRect& rect, const glm::vec4& uv) {
    const std::vector<Piece> whole{{rect, uv}};
    if (!picture || picture->empty() || rect.width < kMinSide || rect.height < kMinSide)
        return whole;
    if (!(0 <= uv.x && uv.x < uv.z && uv.z <= 1 && 0 <= uv.y && uv.y < uv.w && uv.w <= 1))
        return whole;
    Table& table = TableFor(picture);
    const ScreenRect& last = table.lastRect;
    if (table.lastUv != uv || last.x != rect.x || last.y != rect.y || last.width != rect.width ||
        last.height != rect.height) {
        table.lastPieces = Cut(table, rect, uv);
        table.lastRect = rect;
        table.lastUv = uv;
    }
    return table.lastPieces;
}

std::vector<SpriteCoverage::Piece> SpriteCoverage::Cut(const Table& table, const ScreenRect& rect,
                                                       const glm::vec4& uv) const {
    const std::vector<Piece> whole{{rect, uv}};
    const float left = uv.x * static_cast<float>(table.width);
    const float top = uv.y * static_cast<float>(table.height);
    const float spanX = (uv.z - uv.x) * static_cast<float>(table.width);
    const float spanY = (uv.w - uv.y) * static_cast<float>(table.height);

    // A lookup at mip level L reads texels up to 1.5 * 2^L away; the level is taken one above
    // the one the size asks, as the rasteriser's level of detail is rough.
    const float texelsPerPixel = std::max(spanX / rect.width, spanY / rect.height);
    const int level = std::max(0, static_cast<int>(std::ceil(std::log2(texelsPerPixel) + 1)));
    const int margin = 2 << std::min(level, 12);
    const int columns = std::clamp(static_cast<int>(spanX), 1, kGrid);
    const int rows = std::clamp(static_cast<int>(spanY), 1, kGrid);
    std::vector<char> kept(static_cast<size_t>(columns) * rows);
    int keptCount = 0;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const float x0 = left + spanX * static_cast<float>(i) / static_cast<float>(columns);
            const float x1 = left + spanX * static_cast<float>(i + 1) / static_cast<float>(columns);
            const float y0 = top + spanY * static_cast<float>(j) / static_cast<float>(rows);
            const float y1 = top + spanY * static_cast<float>(j + 1) / static_cast<float>(rows);
            const bool inked = table.Inked(static_cast<int>(std::floor(x0)) - margin,
                                           static_cast<int>(std::floor(y0)) - margin,
                                           static_cast<int>(std::ceil(x1)) + margin,
                                           static_cast<int>(std::ceil(y1)) + margin) > 0;
            kept[static_cast<size_t>(j) * columns + i] = inked;
            keptCount += inked ? 1 : 0;
        }
    if (static_cast<float>(keptCount) > kMostKept * static_cast<float>(columns * rows))
        return whole;

    // Runs of kept cells along each row; a run the row above had too grows down instead.
    struct Run {
        int first, last, top, bottom;  // cells [first, last) x [top, bottom)
    };
    std::vector<Run> runs;
    std::vector<size_t> open;  // indices of the runs ending at the row above
    for (int j = 0; j < rows; ++j) {
        std::vector<size_t> next;
        for (int i = 0; i < columns;) {
            if (!kept[static_cast<size_t>(j) * columns + i]) {
                ++i;
                continue;
            }
            int end = i;
            while (end < columns && kept[static_cast<size_t>(j) * columns + end]) ++end;
            const auto above = std::find_if(open.begin(), open.end(), [&](size_t r) {
                return runs[r].first == i && runs[r].last == end;
            });
            if (above != open.end()) {
                runs[*above].bottom = j + 1;
                next.push_back(*above);
            } else {
                runs.push_back({i, end, j, j + 1});
                next.push_back(runs.size() - 1);
            }
            i = end;
        }
        open = std::move(next);
    }

    // The cut lines are the same expressions for both neighbours, so no pixel falls between.
    const auto x = [&](int i) {
        return rect.x + rect.width * static_cast<float>(i) / static_cast<float>(columns);
    };
    const auto y = [&](int j) {
        return rect.y + rect.height * static_cast<float>(j) / static_cast<float>(rows);
    };
    const auto u = [&](int i) {
        return uv.x + (uv.z - uv.x) * static_cast<float>(i) / static_cast<float>(columns);
    };
    const auto v = [&](int j) {
        return uv.y + (uv.w - uv.y) * static_cast<float>(j) / static_cast<float>(rows);
    };
    std::vector<Piece> pieces;
    pieces.reserve(runs.size());
    for (const Run& run : runs)
        pieces.push_back(
            {{x(run.first), y(run.top), x(run.last) - x(run.first), y(run.bottom) - y(run.top)},
             {u(run.first), v(run.top), u(run.last), v(run.bottom)}});
    return pieces;
}

}  // namespace engine
