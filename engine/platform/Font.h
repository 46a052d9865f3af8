#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/Bitmap.h"
#include "engine/platform/DrawList.h"

namespace engine {

// A TrueType face baked once into an alpha atlas (Latin, Latin-1, Cyrillic, common
// punctuation); text of any size is scaled from it. Code points the face lacks draw as '?'.
class Font {
public:
    // One quad of laid-out text: where it goes on screen and which part of the atlas it shows.
    struct GlyphQuad {
        ScreenRect rect;
        glm::vec4 uv;  // u0, v0, u1, v1
    };

    // Reads and bakes a .ttf; nullptr and `error` (naming the file) when it cannot.
    static std::shared_ptr<const Font> Load(const std::filesystem::path& file, std::string& error);
    // The face, else DejaVu Sans, else the block font, with a warning naming what failed.
    static std::shared_ptr<const Font> LoadOrFallback(const std::filesystem::path& file);
    // DejaVu Sans, baked once; the block font when that file is missing too.
    static std::shared_ptr<const Font> Default();
    // A font whose every glyph is a solid box: visible placeholder text with no font file.
    static std::shared_ptr<const Font> Blocks();

    const std::string& Name() const { return name; }
    const std::shared_ptr<const Bitmap>& Atlas() const { return atlas; }
    bool HasGlyph(char32_t codePoint) const { return glyphs.count(codePoint) != 0; }

    // Distance between baselines at `size` pixels.
    float LineHeight(float size) const { return lineHeight * size / bakeSize; }
    // Width of one line of UTF-8 text at `size` pixels (up to the first newline).
    float MeasureLine(std::string_view text, float size) const;
    // Lays the text out in `box`: explicit newlines, word wrap when `wrap`, then aligned.
    std::vector<GlyphQuad> Layout(std::string_view text, float size, const ScreenRect& box,
                                  TextAlign alignment, bool wrap) const;

private:
    struct Glyph {
        float x0, y0, x1, y1;            // atlas pixels
        float xoff, yoff, xoff2, yoff2;  // bake pixels from the pen on the baseline
        float advance;
    };
    struct Line {
        std::u32string text;
        float width;
    };

    Font() = default;
    const Glyph& GlyphFor(char32_t codePoint) const;
    std::vector<Line> BreakLines(const std::u32string& text, float scale, float maxWidth,
                                 bool wrap) const;

    std::string name;
    std::shared_ptr<const Bitmap> atlas;
    std::unordered_map<char32_t, Glyph> glyphs;
    float bakeSize = 48;
    float ascent = 0;  // bake pixels above the baseline
    float lineHeight = 0;
};

}  // namespace engine
