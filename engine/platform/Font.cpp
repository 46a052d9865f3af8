/*
 * Turns a font file into one atlas picture plus a table of glyph metrics, then lays text out as
 * textured quads. Loading packs fixed ranges of code points at one bake size, and later sizes only
 * scale those metrics. `Layout` decodes UTF-8, lets `BreakLines` cut and measure the lines, then
 * walks a pen along each baseline. When a file cannot be used, `LoadOrFallback` goes to `Default`,
 * which in turn goes to `Blocks`. Fonts are handed out as const, and the two built-in ones are
 * created once and shared.
 */
#include "engine/platform/Font.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/Log.h"
#include "engine/platform/Utf8.h"

// Debian's libstb carries the implementations.
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace engine {

namespace {

constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Stored glyph offsets and advances are in pixels at this size, so text at 24 uses a scale of 0.5.
constexpr float kBakeSize = 48;
constexpr int kAtlasWidth = 1024;
constexpr size_t kMaxFontFileBytes = 64u << 20;

// Both ends are inclusive.
struct Range {
    char32_t first;
    char32_t last;
};
// Latin, Latin-1, Cyrillic, general punctuation (dashes, quotes, ellipsis), the numero sign.
constexpr std::array<Range, 5> kRanges{
    {{0x20, 0x7E}, {0xA0, 0xFF}, {0x400, 0x4FF}, {0x2010, 0x2027}, {0x2116, 0x2116}}};

}  // namespace

std::shared_ptr<const Font> Font::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open";
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    in.seekg(0, std::ios::end);
    // A failed `tellg` returns -1, which is clamped to 0 and then rejected by the size check
    // before any memory is reserved.
    const auto size = static_cast<size_t>(std::max<std::streamoff>(0, in.tellg()));
    if (size == 0 || size > kMaxFontFileBytes) {
        error = file.string() + ": not a usable font file (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    in.seekg(0);
    bytes.resize(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));

    stbtt_fontinfo info;
    // Picks the first face when the file is a collection; a negative offset means none was found.
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, bytes.data(), offset)) {
        error = file.string() + ": not a TrueType font";
        return nullptr;
    }

    std::vector<std::vector<stbtt_packedchar>> packed(kRanges.size());
    std::vector<stbtt_pack_range> ranges(kRanges.size());
    for (size_t r = 0; r < kRanges.size(); ++r) {
        // 0x20 to 0x7E needs 95 entries, hence the + 1. Each buffer gets its final size before its
        // address goes into `ranges`, since a later resize could leave that pointer dangling.
        packed[r].resize(kRanges[r].last - kRanges[r].first + 1);
        ranges[r] = {};
        ranges[r].font_size = kBakeSize;
        ranges[r].first_unicode_codepoint_in_range = static_cast<int>(kRanges[r].first);
        ranges[r].num_chars = static_cast<int>(packed[r].size());
        ranges[r].chardata_for_range = packed[r].data();
    }

    // Grow the atlas until every glyph fits.
    std::vector<unsigned char> alpha;
    int height = 512;
    bool fitted = false;
    for (; height <= 4096 && !fitted; height *= 2) {
        // Each attempt starts from a blank picture, because a failed one may already have drawn
        // some glyphs.
        alpha.assign(static_cast<size_t>(kAtlasWidth) * height, 0);
        stbtt_pack_context context;
        // The 2 is padding in pixels between glyphs, which keeps filtered sampling from picking up
        // a neighbour.
        if (!stbtt_PackBegin(&context, alpha.data(), kAtlasWidth, height, 0, 2, nullptr)) break;
        fitted = stbtt_PackFontRanges(&context, bytes.data(), offset, ranges.data(),
                                      static_cast<int>(ranges.size())) != 0;
        stbtt_PackEnd(&context);
        // Leaving here skips the loop's doubling, so `height` still matches the rows in `alpha`
        // when the bitmap is made.
        if (fitted) break;
    }
    if (!fitted) {
        error = file.string() + ": glyphs do not fit the atlas";
        return nullptr;
    }

    std::shared_ptr<Font> font(new Font());
    font->name = file.filename().string();
    font->bakeSize = kBakeSize;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // This scale makes ascent minus descent equal the bake size. Descent is negative in font
    // units, so subtracting it adds, and the line height comes to 48 plus the scaled gap.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    font->ascent = static_cast<float>(ascent) * scale;
    font->lineHeight = static_cast<float>(ascent - descent + gap) * scale;

    for (size_t r = 0; r < kRanges.size(); ++r) {
        for (size_t i = 0; i < packed[r].size(); ++i) {
            const char32_t codePoint = kRanges[r].first + static_cast<char32_t>(i);
            // A face without the glyph packs its empty "missing" glyph; leave it out so the
            // fallback glyph shows instead of nothing.
            if (codePoint != ' ' && codePoint != 0xA0 &&
                stbtt_FindGlyphIndex(&info, static_cast<int>(codePoint)) == 0)
                continue;
            const stbtt_packedchar& p = packed[r][i];
            font->glyphs[codePoint] = {static_cast<float>(p.x0),
                                       static_cast<float>(p.y0),
                                       static_cast<float>(p.x1),
                                       static_cast<float>(p.y1),
                                       p.xoff,
                                       p.yoff,
                                       p.xoff2,
                                       p.yoff2,
                                       p.xadvance};
        }
    }

    std::vector<uint8_t> rgba(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        // White everywhere with coverage only in alpha lets the text colour tint the glyph,
        // without dark fringes where edges are filtered.
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    font->atlas = std::make_shared<const Bitmap>(kAtlasWidth, height, std::move(rgba));
    return font;
}

// `call_once` makes the first call build the font, even with several threads asking; later calls
// share it.
std::shared_ptr<const Font> Font::Blocks() {
    static std::once_flag built;
    static std::shared_ptr<const Font> blocks;
    std::call_once(built, [] {
        std::shared_ptr<Font> font(new Font());
        font->name = "blocks";
        font->bakeSize = kBakeSize;
        font->ascent = kBakeSize * 0.8f;
        font->lineHeight = kBakeSize * 1.2f;
        font->atlas = std::make_shared<const Bitmap>(Bitmap::Filled(4, 4, 255, 255, 255, 255));
        // The box samples the inner 2 by 2 pixels of a solid white picture. On screen it spans
        // from 2 to 24 across and from 33.6 above the baseline down to it, with an advance of
        // 28.8.
        const Glyph box{1, 1, 3, 3, 2, -kBakeSize * 0.7f, kBakeSize * 0.5f, 0, kBakeSize * 0.6f};
        // An empty atlas area makes `Layout` skip the quad while the pen still advances.
        const Glyph space{1, 1, 1, 1, 0, 0, 0, 0, kBakeSize * 0.6f};
        for (const Range& range : kRanges)
            for (char32_t c = range.first; c <= range.last; ++c)
                font->glyphs[c] = (c == ' ' || c == 0xA0) ? space : box;
        blocks = font;
    });
    return blocks;
}

std::shared_ptr<const Font> Font::Default() {
    static std::once_flag loaded;
    static std::shared_ptr<const Font> font;
    // The outcome is kept either way: a missing file is tried and reported once, and the blocks
    // then serve for the rest of the process.
    std::call_once(loaded, [] {
        std::string error;
        font = Load(kDefaultFontFile, error);
        if (!font) {
            Log::Warning("font " + error + "; drawing text as blocks");
            font = Blocks();
        }
    });
    return font;
}

// Nothing is cached here, so each successful call reads and bakes the file again.
std::shared_ptr<const Font> Font::LoadOrFallback(const std::filesystem::path& file) {
    std::string error;
    if (auto font = Load(file, error)) return font;
    Log::Warning("font " + error + "; using the default font");
    return Default();
}

const Font::Glyph& Font::GlyphFor(char32_t codePoint) const {
    if (auto it = glyphs.find(codePoint); it != glyphs.end()) return it->second;
    if (auto it = glyphs.find(U'?'); it != glyphs.end()) return it->second;
    // The table is never empty, because both `Load` and `Blocks` store the space, so `begin()` is
    // valid. Which glyph comes first is unspecified.
    return glyphs.begin()->second;
}

// Trailing spaces count here, whereas `BreakLines` trims them.
float Font::MeasureLine(std::string_view text, float size) const {
    const float scale = size / bakeSize;
    float width = 0;
    for (const char32_t c : DecodeUtf8(text)) {
        if (c == U'\n') break;
        width += GlyphFor(c).advance * scale;
    }
    return width;
}

// Fills each line greedily and breaks when the next glyph would overflow. With glyphs 10 wide and
// a limit of 50, "aaa bbb" overflows at the second b: "aaa" is emitted, the first b moves down,
// and the new line grows to "bbb".
std::vector<Font::Line> Font::BreakLines(const std::u32string& text, float scale, float maxWidth,
                                         bool wrap) const {
    std::vector<Line> lines;
    Line current{U"", 0};
    size_t lastSpace = std::u32string::npos;  // in current.text
    for (const char32_t c : text) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            lines.push_back(current);
            current = {U"", 0};
            lastSpace = std::u32string::npos;
            continue;
        }
        const float advance = GlyphFor(c).advance * scale;
        // Spaces never cause a break and may hang past the edge. An empty line accepts any glyph,
        // so a box narrower than one glyph still makes progress.
        if (wrap && c != U' ' && current.width + advance > maxWidth && !current.text.empty()) {
            if (lastSpace != std::u32string::npos) {
                // Move the last word to a new line.
                std::u32string rest = current.text.substr(lastSpace + 1);
                // The space at the break belongs to neither line. The width of 0 stored next is a
                // placeholder that the final pass fills in.
                current.text.resize(lastSpace);
                lines.push_back({current.text, 0});
                current = {rest, 0};
            } else {
                // A single word longer than the line is cut at the glyph that overflows.
                lines.push_back(current);
                current = {U"", 0};
            }
            // The old index pointed into the finished line. The carried letters hold no space, and
            // their width is summed afresh.
            lastSpace = std::u32string::npos;
            current.width = 0;
            for (const char32_t kept : current.text)
                current.width += GlyphFor(kept).advance * scale;
        }
        // Taken before the push, so it is the index of the space itself.
        if (c == U' ') lastSpace = current.text.size();
        current.text.push_back(c);
        current.width += advance;
    }
    // The last line is added even when empty: empty text gives one line, and a final newline adds
    // a blank one that counts towards the block's height.
    lines.push_back(current);
    for (Line& line : lines) {
        // Trailing spaces take no room when aligning.
        while (!line.text.empty() && line.text.back() == U' ') line.text.pop_back();
        line.width = 0;
        for (const char32_t c : line.text) line.width += GlyphFor(c).advance * scale;
    }
    return lines;
}

// Text that does not fit is not cut off here; quads may extend beyond the box.
std::vector<Font::GlyphQuad> Font::Layout(std::string_view text, float size, const ScreenRect& box,
                                          TextAlign alignment, bool wrap) const {
    std::vector<GlyphQuad> quads;
    if (size <= 0 || glyphs.empty()) return quads;
    const float scale = size / bakeSize;
    const std::vector<Line> lines = BreakLines(DecodeUtf8(text), scale, box.width, wrap);
    const float step = lineHeight * scale;
    const float blockHeight = step * static_cast<float>(lines.size());

    // Anchor values run row by row, three to a row: 5 gives column 2 and row 1, which is right and
    // middle.
    const int column = static_cast<int>(alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
    float top = box.y;
    // A block 40 high in a box of 100 starts 30 down; one taller than the box sticks out equally
    // at both ends.
    if (row == 1) top = box.y + (box.height - blockHeight) / 2;
    if (row == 2) top = box.y + box.height - blockHeight;

    const float atlasW = static_cast<float>(atlas->width),
                atlasH = static_cast<float>(atlas->height);
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float pen = box.x;
        if (column == 1) pen = box.x + (box.width - line.width) / 2;
        if (column == 2) pen = box.x + box.width - line.width;
        // Glyph offsets are relative to the baseline, so the first one sits an ascent below the
        // top of the block.
        const float baseline = top + static_cast<float>(l) * step + ascent * scale;
        for (const char32_t c : line.text) {
            const Glyph& g = GlyphFor(c);
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                // Screen positions scale with the text size, while atlas pixels are divided by the
                // atlas size to give coordinates from 0 to 1.
                quads.push_back({{pen + g.xoff * scale, baseline + g.yoff * scale,
                                  (g.xoff2 - g.xoff) * scale, (g.yoff2 - g.yoff) * scale},
                                 {g.x0 / atlasW, g.y0 / atlasH, g.x1 / atlasW, g.y1 / atlasH}});
            }
            // Only the advance moves the pen, with no kerning, so the result agrees with the
            // widths used for breaking and aligning.
            pen += g.advance * scale;
        }
    }
    return quads;
}

}  // namespace engine
