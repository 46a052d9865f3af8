#include "engine/platform/UiAtlas.h"

#include <algorithm>

#include "engine/platform/Font.h"

namespace engine {

namespace {

constexpr int kPageWidth = 1024;
// The sprites' half is cut in blocks of this side; a block holds one cell of the largest
// sprite or is split in four, and so on down.
constexpr int kBlock = 2 * UiAtlas::kMaxSpriteSide;

bool PowerOfTwo(int side) {
    return side > 0 && (side & (side - 1)) == 0;
}

bool LastRowBlank(const Bitmap& atlas) {
    for (int x = 0; x < atlas.width; ++x)
        if (atlas.Pixel(x, atlas.height - 1)[3] != 0) return false;
    return true;
}

// Free cells by side, each a square of the sprites' half; cells split in four on demand.
class Cells {
public:
    Cells(int top, int rows) {
        for (int y = top; y + kBlock <= top + rows; y += kBlock)
            for (int x = 0; x + kBlock <= kPageWidth; x += kBlock) free[kBlock].push_back({x, y});
    }
    std::optional<glm::ivec2> Take(int side) {
        if (side > kBlock) return std::nullopt;
        auto& here = free[side];
        if (!here.empty()) {
            const glm::ivec2 cell = here.front();
            here.erase(here.begin());
            return cell;
        }
        const auto larger = Take(side * 2);
        if (!larger) return std::nullopt;
        for (const glm::ivec2 corner :
             {glm::ivec2(side, 0), glm::ivec2(0, side), glm::ivec2(side, side)})
            here.push_back(*larger + corner);
        return larger;
    }

private:
    std::map<int, std::vector<glm::ivec2>> free;
};

// Copies the picture into the cell at `cell` (side 2 S, S its longer side), S / 2 in from the
// cell's corner, and fills the rest of the cell with the nearest edge texel.
void Blit(Bitmap& page, const Bitmap& picture, glm::ivec2 cell, int side) {
    const int inset = side / 4;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int sx = std::clamp(x - inset, 0, picture.width - 1);
            const int sy = std::clamp(y - inset, 0, picture.height - 1);
            const uint8_t* from = picture.Pixel(sx, sy);
            uint8_t* to =
                &page.rgba[(static_cast<size_t>(cell.y + y) * page.width + cell.x + x) * 4];
            std::copy(from, from + 4, to);
        }
}

}  // namespace

UiAtlas::UiAtlas(std::shared_ptr<const Font> font) : font(std::move(font)) {
    const Bitmap& atlas = *this->font->Atlas();
    if (atlas.width != kPageWidth || !PowerOfTwo(atlas.height) || atlas.height < kBlock ||
        !LastRowBlank(atlas))
        return;
    fontHeight = atlas.height;
    Rebuild({});
}

bool UiAtlas::Fits(const Bitmap& picture) {
    return PowerOfTwo(picture.width) && PowerOfTwo(picture.height) &&
           picture.width <= kMaxSpriteSide && picture.height <= kMaxSpriteSide &&
           std::max(picture.width, picture.height) >= kMinSpriteSide;
}

bool UiAtlas::Holds(const Bitmap* picture) const {
    const auto it = placed.find(picture);
    return it != placed.end() && it->second.picture.lock().get() == picture;
}

void UiAtlas::Include(const std::vector<QuadDraw>& quads) {
    if (!page) return;
    const auto wanted = [this](const QuadDraw& quad) {
        return quad.texture && Fits(*quad.texture) && !Holds(quad.texture.get());
    };
    if (std::none_of(quads.begin(), quads.end(), wanted)) return;
    std::vector<std::shared_ptr<const Bitmap>> all;
    for (const auto& [key, entry] : placed)
        if (auto alive = entry.picture.lock()) all.push_back(std::move(alive));
    for (const QuadDraw& quad : quads)
        if (wanted(quad) && std::find(all.begin(), all.end(), quad.texture) == all.end())
            all.push_back(quad.texture);
    Rebuild(std::move(all));
}

void UiAtlas::Rebuild(std::vector<std::shared_ptr<const Bitmap>> pictures) {
    const Bitmap& atlas = *font->Atlas();
    pageSize = {kPageWidth, fontHeight * 2};
    Bitmap next = Bitmap::Filled(pageSize.x, pageSize.y, 255, 255, 255, 0);
    std::copy(atlas.rgba.begin(), atlas.rgba.end(), next.rgba.begin());

    // Largest first, so the cells split no more than they must.
    std::stable_sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
        return std::max(a->width, a->height) > std::max(b->width, b->height);
    });
    Cells cells(fontHeight, fontHeight);
    placed.clear();
    for (const auto& picture : pictures) {
        const int side = 2 * std::max(picture->width, picture->height);
        const auto cell = cells.Take(side);
        if (!cell) continue;  // the page is full: this one is drawn from its own picture
        Blit(next, *picture, *cell, side);
        placed[picture.get()] = {picture, *cell + glm::ivec2(side / 4)};
    }
    page = std::make_shared<const Bitmap>(std::move(next));
}

glm::vec4 UiAtlas::FontUv(const glm::vec4& uv) const {
    // The page is twice the font's height: halving v is exact.
    return {uv.x, uv.y * 0.5f, uv.z, uv.w * 0.5f};
}

std::optional<glm::vec4> UiAtlas::SpriteUv(const Bitmap* picture, const glm::vec4& uv) const {
    if (!Holds(picture)) return std::nullopt;
    const glm::vec2 origin(placed.at(picture).origin);
    const glm::vec2 size(static_cast<float>(picture->width), static_cast<float>(picture->height));
    const glm::vec2 page(pageSize);
    return glm::vec4((origin.x + uv.x * size.x) / page.x, (origin.y + uv.y * size.y) / page.y,
                     (origin.x + uv.z * size.x) / page.x, (origin.y + uv.w * size.y) / page.y);
}

}  // namespace engine
