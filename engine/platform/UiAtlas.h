#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/platform/Bitmap.h"
#include "engine/platform/DrawList.h"

namespace engine {

class Font;

// One picture for the 2D layer: a font's atlas in the top half and small sprites (sides powers
// of two, the longer 8 to 128) in the bottom half, so text and icons share one draw.
// The font keeps its texels and only its v halves, so text samples exactly as from its own atlas;
// each sprite sits in a cell twice its size, aligned to half its size and padded with its
// edge texels, so it samples as from its own picture down to a few pixels, within a step of
// rounding. A page is never changed once made: a new sprite makes a new page.
class UiAtlas {
public:
    static constexpr int kMaxSpriteSide = 128;
    // Below this the edge padding (half the longer side) is too thin to keep the neighbours out.
    static constexpr int kMinSpriteSide = 8;

    // No page when the font's atlas is not 1024 wide or its last row has ink (the sprites below
    // would show at its edge).
    explicit UiAtlas(std::shared_ptr<const Font> font);

    // Makes the page hold the picture of each quad that may go in and fits, keeping those it
    // holds that are still alive; a new page only when one is new.
    void Include(const std::vector<QuadDraw>& quads);

    // Nullptr when there is no page.
    const std::shared_ptr<const Bitmap>& Page() const { return page; }
    const std::shared_ptr<const Font>& PageFont() const { return font; }
    // The font's uv on the page.
    glm::vec4 FontUv(const glm::vec4& uv) const;
    // The page uv of a quad showing `uv` of `picture`, or none when the page does not hold it.
    std::optional<glm::vec4> SpriteUv(const Bitmap* picture, const glm::vec4& uv) const;
    // Whether a picture may go on a page: sides powers of two, at most kMaxSpriteSide, the
    // longer at least kMinSpriteSide.
    static bool Fits(const Bitmap& picture);

private:
    bool Holds(const Bitmap* picture) const;
    struct Placed {
        std::weak_ptr<const Bitmap> picture;
        glm::ivec2 origin{0, 0};  // the picture's first texel on the page
    };

    void Rebuild(std::vector<std::shared_ptr<const Bitmap>> pictures);

    std::shared_ptr<const Font> font;
    std::shared_ptr<const Bitmap> page;
    glm::ivec2 pageSize{0, 0};
    int fontHeight = 0;
    std::map<const Bitmap*, Placed> placed;
};

}  // namespace engine
