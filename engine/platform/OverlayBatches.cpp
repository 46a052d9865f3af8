/*
 * Turns an overlay's ordered quads and texts into few draws that look the same as drawing them one
 * by one. A first pass over the order collects the opaque quads that can hide others; a second
 * makes a Piece of each visible item, cutting plain quads around the hiders that come later. Place
 * then adds the piece to an earlier batch with the same picture and clip, or starts a new one.
 * Sprites and default-font text share the atlas page where they can, so more pieces can join.
 */
#include "engine/platform/OverlayBatches.h"

#include <algorithm>
#include <span>

#include "engine/platform/Font.h"
#include "engine/platform/SpriteCoverage.h"
#include "engine/platform/UiAtlas.h"

namespace engine {

namespace {

bool SameClip(const std::optional<ScreenRect>& a, const std::optional<ScreenRect>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

// Rectangles that touch count as overlapping: whether their shared edge's pixels go to one
// or the other is the rasteriser's affair.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
           b.y <= a.y + a.height;
}

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
    const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Two triangles sharing the diagonal from a to d, with y growing downwards. uv holds the picture's
// coordinates at the top left in x and y, and at the bottom right in z and w.
void AddQuad(std::vector<OverlayVertex>& out, const ScreenRect& r, const glm::vec4& uv,
             const glm::vec4& c) {
    const OverlayVertex a{r.x, r.y, uv.x, uv.y, c.r, c.g, c.b, c.a};
    const OverlayVertex b{r.x + r.width, r.y, uv.z, uv.y, c.r, c.g, c.b, c.a};
    const OverlayVertex d{r.x + r.width, r.y + r.height, uv.z, uv.w, c.r, c.g, c.b, c.a};
    const OverlayVertex e{r.x, r.y + r.height, uv.x, uv.w, c.r, c.g, c.b, c.a};
    out.insert(out.end(), {a, b, d, a, d, e});
}

// `rect` less the parts `hiders` cover, as bands above, below and beside each; the cut lines are
// the hiders' own edges, so every pixel is drawn by exactly one of them or a piece.
std::vector<ScreenRect> Uncovered(const ScreenRect& rect, std::span<const ScreenRect> hiders) {
    std::vector<ScreenRect> pieces{rect};
    for (const ScreenRect& hider : hiders) {
        std::vector<ScreenRect> next;
        for (const ScreenRect& p : pieces) {
            const float right = p.x + p.width, bottom = p.y + p.height;
            const float hiderRight = hider.x + hider.width, hiderBottom = hider.y + hider.height;
            // A hider that only touches the piece takes nothing from it.
            if (hider.x >= right || hiderRight <= p.x || hider.y >= bottom || hiderBottom <= p.y) {
                next.push_back(p);
                continue;
            }
            // The side bands span only the rows shared with the hider, so they don't overlap the
            // full-width ones. A 100 x 100 rect at 0, 0 with a 40 x 50 hider at 20, 30 leaves 100
            // x 30 above, 100 x 20 below, 20 x 50 on the left and 40 x 50 on the right: 8000 of
            // 10000.
            const float top = std::max(p.y, hider.y), low = std::min(bottom, hiderBottom);
            if (hider.y > p.y) next.push_back({p.x, p.y, p.width, hider.y - p.y});
            if (hiderBottom < bottom)
                next.push_back({p.x, hiderBottom, p.width, bottom - hiderBottom});
            if (hider.x > p.x) next.push_back({p.x, top, hider.x - p.x, low - top});
            if (hiderRight < right)
                next.push_back({hiderRight, top, right - hiderRight, low - top});
        }
        // The next hider cuts only what is left, so hiders may overlap; once one covers the rest,
        // the list stays empty.
        pieces = std::move(next);
    }
    return pieces;
}

// One item's quads before they find their draw.
struct Piece {
    std::shared_ptr<const Bitmap> texture;
    std::optional<ScreenRect> clip;
    std::vector<OverlayVertex> vertices;
    ScreenRect bounds;
};

// The draw the piece may join: the latest with its picture and clip, unless something drawn
// since overlaps it; nullptr for a new draw at the end.
OverlayBatch* Joinable(std::vector<OverlayBatch>& batches, const Piece& piece) {
    for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch) {
        // Tested before the batch's own covers: overlap within a batch does no harm, as its
        // vertices keep their order. With A and C of one picture and B of another between them, C
        // joins A only if it stays clear of B, because it will then be drawn before B.
        if (batch->texture == piece.texture && SameClip(batch->clip, piece.clip)) return &*batch;
        for (const ScreenRect& drawn : batch->covers)
            if (Overlap(drawn, piece.bounds)) return nullptr;
    }
    return nullptr;
}

// The pointer from Joinable is used up before the next piece arrives, since growing the batches
// may move them.
void Place(std::vector<OverlayBatch>& batches, Piece piece) {
    OverlayBatch* batch = Joinable(batches, piece);
    if (!batch) {
        batch = &batches.emplace_back();
        batch->texture = piece.texture;
        batch->clip = piece.clip;
    }
    batch->vertices.insert(batch->vertices.end(), piece.vertices.begin(), piece.vertices.end());
    // Kept as separate rectangles, not one union, so a later piece lying in a gap between them can
    // still pass this batch.
    batch->covers.push_back(piece.bounds);
}

}  // namespace

std::vector<OverlayBatch> BatchOverlay(const OverlayDraw& overlay, const UiAtlas* atlas,
                                       SpriteCoverage* coverage) {
    std::vector<OverlayBatch> batches;
    const std::shared_ptr<const Font> plainFont = Font::Default();
    // The page serves only if it was made with the current default font; otherwise sprites and
    // text alike keep their own pictures.
    const bool paged = atlas && atlas->Page() && atlas->PageFont() == plainFont;
    // The picture and uv text of `font` is drawn from.
    const auto fontPicture = [&](const std::shared_ptr<const Font>& font) {
        return paged && font == plainFont ? atlas->Page() : font->Atlas();
    };
    // Must choose by the same test as fontPicture, or the uv would belong to the other picture.
    const auto fontUv = [&](const std::shared_ptr<const Font>& font, const glm::vec4& uv) {
        return paged && font == plainFont ? atlas->FontUv(uv) : uv;
    };
    // Unclipped quads at full alpha, plain or of an opaque picture of their own, hide the plain
    // quads drawn before them: those are drawn only around them.
    const auto hides = [&](const QuadDraw& quad) {
        // Without coverage no quad counts as a hider, so plain quads are drawn whole.
        if (quad.color.a < 1 || quad.clip || !coverage) return false;
        if (!quad.texture) return true;
        return !(paged && atlas->SpriteUv(quad.texture.get(), quad.uv)) &&
               coverage->Opaque(quad.texture);
    };
    std::vector<size_t> hiderAt;  // their places in the order
    std::vector<ScreenRect> hiders;
    for (size_t at = 0; at < overlay.order.size(); ++at) {
        const OverlayDraw::Item& item = overlay.order[at];
        if (item.kind != OverlayDraw::Item::Kind::Quad || !hides(overlay.quads[item.index]))
            continue;
        hiderAt.push_back(at);
        hiders.push_back(overlay.quads[item.index].rect);
    }
    for (size_t at = 0; at < overlay.order.size(); ++at) {
        const OverlayDraw::Item& item = overlay.order[at];
        Piece piece;
        if (item.kind == OverlayDraw::Item::Kind::Quad) {
            const QuadDraw& quad = overlay.quads[item.index];
            // An invisible quad is dropped before Place, where its bounds would needlessly keep
            // later pieces from joining.
            if (quad.color.a <= 0) continue;
            piece.texture = quad.texture;
            piece.clip = quad.clip;
            // Stays the whole rectangle even when the quad is cut or clipped, which can only cost
            // a join, not break the order.
            piece.bounds = quad.rect;
            if (!quad.texture) {
                // hiderAt is ascending and runs parallel to hiders, so this is the index of the
                // first hider after the item. With hiders at 1 and 4, item 1 gets index 1 and is
                // cut only by the one at 4, not by itself.
                const auto later = static_cast<size_t>(
                    std::upper_bound(hiderAt.begin(), hiderAt.end(), at) - hiderAt.begin());
                const std::vector<ScreenRect> shown =
                    Uncovered(quad.rect, {hiders.data() + later, hiders.size() - later});
                if (shown.empty()) continue;
                for (const ScreenRect& part : shown)
                    AddQuad(piece.vertices, part, glm::vec4(0), quad.color);
                Place(batches, std::move(piece));
                continue;
            }
            const bool onPage = paged && atlas->SpriteUv(quad.texture.get(), quad.uv);
            if (onPage) piece.texture = atlas->Page();
            // Asked with the quad's own picture and uv, even when it is drawn from the page; the
            // uv of the parts are moved to the page afterwards. Without coverage the quad is one
            // part.
            const std::vector<SpriteCoverage::Piece> parts =
                coverage ? coverage->Pieces(quad.texture, quad.rect, quad.uv)
                         : std::vector<SpriteCoverage::Piece>{{quad.rect, quad.uv}};
            if (parts.empty()) continue;
            for (const SpriteCoverage::Piece& part : parts)
                AddQuad(piece.vertices, part.rect,
                        onPage ? *atlas->SpriteUv(quad.texture.get(), part.uv) : part.uv,
                        quad.color);
        } else {
            const TextDraw& text = overlay.texts[item.index];
            if (text.color.a <= 0 || text.text.empty()) continue;
            const std::shared_ptr<const Font> font = text.font ? text.font : plainFont;
            piece.texture = fontPicture(font);
            piece.clip = text.clip;
            bool first = true;
            for (const Font::GlyphQuad& glyph :
                 font->Layout(text.text, text.fontSize, text.rect, text.alignment, text.wrap)) {
                AddQuad(piece.vertices, glyph.rect, fontUv(font, glyph.uv), text.color);
                // The first glyph sets the bounds, so the piece's initial ones never enter the
                // union.
                piece.bounds = first ? glyph.rect : Union(piece.bounds, glyph.rect);
                first = false;
            }
            // Text that lays out to no glyphs has no bounds to place.
            if (first) continue;
        }
        Place(batches, std::move(piece));
    }
    return batches;
}

}  // namespace engine
