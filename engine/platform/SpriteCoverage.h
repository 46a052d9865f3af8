#pragma once

#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <vector>

#include "engine/platform/DrawList.h"

namespace engine {

struct Bitmap;

// Where a picture has ink, so a quad showing it can be drawn as the few rectangles its visible
// texels need: a ring's middle or a disc's corners cost a software rasteriser as much as the
// ink. A pixel left out is one whose every texel lookup, at each mip level its size on screen
// reaches, reads only texels of alpha 0, so it would have blended to what was there.
class SpriteCoverage {
public:
    struct Piece {
        ScreenRect rect;
        glm::vec4 uv;  // u0, v0, u1, v1 of the picture, as the quad's
    };

    // Whether every texel is opaque: a quad of it at full alpha hides what it covers (from its own
    // picture, clamped at its edges; a page's deeper mip levels mix its neighbours in).
    bool Opaque(const std::shared_ptr<const Bitmap>& picture);

    // The parts of `rect` (showing `uv` of `picture`) that may draw anything, by their top
    // edge; none for a picture without ink; the whole quad when cutting saves too little or
    // the quad is too small to bother.
    std::vector<Piece> Pieces(const std::shared_ptr<const Bitmap>& picture, const ScreenRect& rect,
                              const glm::vec4& uv);

private:
    // Summed counts of inked texels (alpha above 0), a row and a column of zeros first.
    struct Table {
        std::weak_ptr<const Bitmap> picture;
        int width = 0, height = 0;
        std::vector<int> sums;
        bool opaque = true;
        // The last quad asked for and its pieces: a HUD shows its sprites where it did before.
        ScreenRect lastRect;
        glm::vec4 lastUv{-1};
        std::vector<Piece> lastPieces;
        int Inked(int x0, int y0, int x1, int y1) const;  // texels in [x0, x1) x [y0, y1)
    };
    std::vector<Piece> Cut(const Table& table, const ScreenRect& rect, const glm::vec4& uv) const;
    Table& TableFor(const std::shared_ptr<const Bitmap>& picture);

    std::map<const Bitmap*, Table> tables;
};

}  // namespace engine
