// Text decoding and layout, picture loading and the placeholders for unreadable assets.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/platform/Bitmap.h"
#include "engine/platform/Font.h"
#include "engine/platform/Utf8.h"

namespace engine {
namespace {

// Each malformed case expects one U+FFFD for the whole bad sequence, not one per byte: the
// two-byte, three-byte and four-byte rejects below all shrink to a single character.
TEST(Utf8Test, DecodesAndReplacesMalformedSequences) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    const std::vector<Case> cases{
        {"abc", U"abc"},
        {"Привет", U"Привет"},
        {"№ 5 — «ок»", U"№ 5 — «ок»"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFFz", U"a\uFFFDz"},          // a byte that never starts a sequence
        {"\xD0", U"\uFFFD"},              // cut short at the end
        {"\xD0z", U"\uFFFDz"},            // cut short before ASCII, which survives
        {"\xC0\xAF", U"\uFFFD"},          // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD"},      // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},  // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(FontTest, WrapsAndAlignsLinesInsideTheBox) {
    const auto font = Font::Default();
    ASSERT_EQ(font->Name(), "DejaVuSans.ttf");
    const float size = 20;
    // Measuring the word first ties the box to the font's real metrics. A width of 2.5 words holds
    // two words and a space, provided the space is narrower than half a word, so only the third
    // word wraps.
    const float wordWidth = font->MeasureLine("Ключ", size);
    const ScreenRect box{100, 50, wordWidth * 2.5f, 200};

    // Three words in a box two and a half words wide: two lines.
    const auto upper = font->Layout("Ключ Ключ Ключ", size, box, TextAlign::UpperLeft, true);
    // The limits start inverted so that the first quad replaces all four.
    float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
    for (const auto& q : upper) {
        top = std::min(top, q.rect.y);
        bottom = std::max(bottom, q.rect.y + q.rect.height);
        left = std::min(left, q.rect.x);
        right = std::max(right, q.rect.x + q.rect.width);
    }
    // Three words of four letters make 12 quads, so the spaces, including the one at the line
    // break, must yield none.
    EXPECT_EQ(upper.size(), 12u);
    EXPECT_GE(left, box.x);
    EXPECT_LE(right, box.x + box.width);
    EXPECT_GE(top, box.y);
    // The tolerance accepts a span of 1.4 to 2.6 line heights, since glyph boxes need not fill
    // their lines. A span of one or three line heights falls outside it.
    EXPECT_NEAR(bottom - top, font->LineHeight(size) * 2, font->LineHeight(size) * 0.6f);

    // Without wrapping it stays one line and runs past the box.
    const auto single = font->Layout("Ключ Ключ Ключ", size, box, TextAlign::UpperLeft, false);
    float singleRight = 0;
    for (const auto& q : single) singleRight = std::max(singleRight, q.rect.x + q.rect.width);
    EXPECT_GT(singleRight, box.x + box.width);

    // Centred and lower-right alignments move the same line.
    auto firstX = [&](TextAlign align) {
        // Both helpers lay out the same word, so the first glyph's own offset within its line
        // cancels when two results are subtracted. What remains is the shift caused by alignment.
        return font->Layout("Ключ", size, box, align, true).front().rect.x;
    };
    auto firstY = [&](TextAlign align) {
        return font->Layout("Ключ", size, box, align, true).front().rect.y;
    };
    // The free space is 2.5 - 1 = 1.5 word widths, so centring shifts the line by 0.75 of a word
    // and right alignment by the full 1.5.
    EXPECT_NEAR(firstX(TextAlign::MiddleCenter) - firstX(TextAlign::MiddleLeft),
                (box.width - wordWidth) / 2, 1.0f);
    EXPECT_NEAR(firstX(TextAlign::LowerRight) - firstX(TextAlign::LowerLeft), box.width - wordWidth,
                1.0f);
    // Y grows downwards, so a lower line has the larger value.
    EXPECT_GT(firstY(TextAlign::LowerLeft), firstY(TextAlign::MiddleLeft));
    EXPECT_GT(firstY(TextAlign::MiddleLeft), firstY(TextAlign::UpperLeft));
}

TEST(FontTest, UnknownCodePointsDrawAsQuestionMarks) {
    const auto font = Font::Default();
    // The comparison below proves a substitution only while the font lacks this character.
    EXPECT_FALSE(font->HasGlyph(U'\u4E2D'));
    const ScreenRect box{0, 0, 500, 100};
    // These three bytes are the UTF-8 form of U+4E2D, the code point checked above.
    const auto unknown = font->Layout("\xE4\xB8\xAD", 30, box, TextAlign::UpperLeft, false);
    const auto question = font->Layout("?", 30, box, TextAlign::UpperLeft, false);
    ASSERT_EQ(unknown.size(), 1u);
    ASSERT_EQ(question.size(), 1u);
    // Equal texture coordinates show that both quads draw the same glyph image.
    EXPECT_EQ(unknown[0].uv, question[0].uv);
}

TEST(FontTest, UnreadableFontFallsBackWithAWarningNamingIt) {
    const auto bad = std::filesystem::temp_directory_path() / "facility-not-a-font.ttf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the font loader opens it.
    std::ofstream(bad) << "this is not a font";
    struct Case {
        std::filesystem::path file;
        std::string reason;
    };
    for (const Case& c :
         {Case{"/nonexistent/Missing.ttf", "cannot open"}, Case{bad, "not a TrueType font"}}) {
        // A fresh capture for each case, made before loading, keeps the count of one warning from
        // including the previous case.
        Log::Capture capture;
        const auto font = Font::LoadOrFallback(c.file);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Name(), "DejaVuSans.ttf");
        ASSERT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
        EXPECT_NE(capture.Texts(LogLevel::Warning)[0].find(c.file.string() + ": " + c.reason),
                  std::string::npos)
            << capture.Texts(LogLevel::Warning)[0];
    }
    std::filesystem::remove(bad);
}

TEST(FontTest, BlockFontDrawsEveryLetterAsAVisibleBox) {
    const auto blocks = Font::Blocks();
    const auto quads = blocks->Layout("Да ok", 20, {0, 0, 200, 50}, TextAlign::UpperLeft, false);
    // Five code points less the space give four quads. The Cyrillic letters take two bytes each,
    // so counting bytes would give a different number.
    EXPECT_EQ(quads.size(), 4u);
    for (const auto& q : quads) {
        EXPECT_GT(q.rect.width, 0);
        EXPECT_GT(q.rect.height, 0);
    }
}

TEST(ImageTest, UnreadablePicturesBecomeMagentaWithAWarning) {
    const auto garbage = std::filesystem::temp_directory_path() / "facility-garbage.png";
    // The text begins with the first four bytes of a PNG signature but does not continue as one.
    std::ofstream(garbage) << "\x89PNG not really";
    for (const std::filesystem::path& file :
         {std::filesystem::path("/nonexistent/icon.png"), garbage}) {
        Log::Capture capture;
        const Bitmap image = LoadBitmapOrPlaceholder(file);
        // Stops here on an empty bitmap, because the checks below read its first texel.
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.Pixel(0, 0)[0], 255);
        EXPECT_EQ(image.Pixel(0, 0)[1], 0);
        EXPECT_EQ(image.Pixel(0, 0)[2], 255);
        ASSERT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
        EXPECT_NE(capture.Texts(LogLevel::Warning)[0].find(file.string()), std::string::npos);
    }
    std::filesystem::remove(garbage);
}

TEST(MeshTest, PrimitivesAreValidAndWindClockwiseFromOutside) {
    for (const PrimitiveType type :
         {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
          PrimitiveType::Cylinder, PrimitiveType::Plane, PrimitiveType::Quad}) {
        const auto mesh = SharedPrimitiveMesh(type);
        // Must hold before the loop, which uses the indices to read vertices and normals directly.
        ASSERT_TRUE(mesh->IsValid()) << mesh->name;
        for (size_t t = 0; t < mesh->triangles.size(); t += 3) {
            const auto a = mesh->triangles[t], b = mesh->triangles[t + 1],
                       c = mesh->triangles[t + 2];
            // With this edge order the cross product points outwards for a triangle seen as
            // clockwise from outside in left-handed coordinates. Swapping two corners would flip
            // its sign.
            const glm::vec3 face = glm::cross(mesh->vertices[b] - mesh->vertices[a],
                                              mesh->vertices[c] - mesh->vertices[a]);
            // The length is twice the triangle's area. Where corners coincide it is near zero and
            // gives no usable direction, so the strict comparison below could fail.
            if (glm::length(face) < 1e-8f) continue;  // the poles of round shapes
            // Only the sign matters, so neither vector is normalised. Summing the three corner
            // normals gives a general outward direction even where they differ across a curved
            // face.
            EXPECT_GT(glm::dot(face, mesh->normals[a] + mesh->normals[b] + mesh->normals[c]), 0)
                << mesh->name << " triangle " << t / 3;
        }
    }
    const auto cube = SharedPrimitiveMesh(PrimitiveType::Cube);
    EXPECT_EQ(cube->BoundsMin(), glm::vec3(-0.5f));
    EXPECT_EQ(cube->BoundsMax(), glm::vec3(0.5f));
    const auto capsule = SharedPrimitiveMesh(PrimitiveType::Capsule);
    // The capsule is two units tall and centred on the origin, twice the height of the unit cube.
    EXPECT_FLOAT_EQ(capsule->BoundsMax().y, 1.0f);
    EXPECT_FLOAT_EQ(capsule->BoundsMin().y, -1.0f);
}

}  // namespace
}  // namespace engine
