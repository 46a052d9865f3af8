// Pictures are refused from their header when they would not fit the budget decoded.

#include <gtest/gtest.h>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Picture.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "tests/support/Bombs.h"

namespace {

using engine::picture::Size;

// 16384 x 16384 is a gigabyte decoded from a file of under two megabytes.
TEST(Pictures, ABombIsRefusedWithAWarningNamingItAndShowsThePlaceholder) {
    engine::testing::ContentFolder content;
    std::filesystem::create_directories(content.root / "sprites");
    bombs::WriteBytes((content.root / "sprites/bomb.png").string(), bombs::BlackPng(16384, 16384));
    bombs::WriteBytes((content.root / "sprites/small.png").string(), bombs::BlackPng(64, 32));
    engine::testing::World world(content.root);

    // A picture within the budget loads normally: 64 x 32 pixels at 4 bytes each is 8192 bytes.
    // The first pixel is black with its fourth byte, the alpha, at 255.
    auto small = world.runtime().assets().Load<engine::Sprite>("sprites/small.png");
    EXPECT_EQ(small->width(), 64);
    EXPECT_EQ(small->height(), 32);
    EXPECT_EQ(small->Pixels().size(), 64u * 32 * 4);
    EXPECT_EQ(small->Pixels()[0], 0);
    EXPECT_EQ(small->Pixels()[3], 255);

    // Loading still yields a usable sprite, a 2 x 2 placeholder of 16 bytes, so callers need no
    // special case for a refused picture.
    auto bomb = world.runtime().assets().Load<engine::Sprite>("sprites/bomb.png");
    EXPECT_EQ(bomb->width(), 2);
    EXPECT_EQ(bomb->Pixels().size(), 2u * 2 * 4);
    const auto warnings = world.log().Texts(engine::LogLevel::Warning);
    // Exactly one warning, so the small picture caused none.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("sprites/bomb.png"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("16384 x 16384 pixels is over the budget"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("placeholder"), std::string::npos) << warnings[0];
}

TEST(Pictures, TheBudgetCountsPixelsAndSides) {
    struct Case {
        Size size;
        bool allowed;
    };
    // OverBudget returns an empty text for an allowed size. 4096 x 4096 and 8192 x 2048 are both
    // 16777216 pixels and pass; one more column, 4097 x 4096, fails. 8193 x 1 has few pixels but
    // too long a side, and a zero side is refused too. 65535 x 65535 is 4294836225, more than a
    // signed 32-bit integer holds, so the check must not wrap.
    for (const Case& c : {Case{{4096, 4096}, true}, Case{{8192, 2048}, true},
                          Case{{4097, 4096}, false}, Case{{8193, 1}, false}, Case{{1, 8193}, false},
                          Case{{0, 16}, false}, Case{{65535, 65535}, false}})
        EXPECT_EQ(engine::picture::OverBudget(c.size).empty(), c.allowed)
            << c.size.width << " x " << c.size.height;
}

TEST(Pictures, TheDecoderReadsTheSizeFromTheHeaderAlone) {
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together, so the
    // 40 passed below include the size.
    const std::vector<uint8_t> bomb = bombs::BlackPng(16384, 16384);
    std::string error;
    // The header is enough; the rest of the file need not even be there.
    const auto size = engine::picture::ReadSize(std::span(bomb).first(40), error);
    ASSERT_TRUE(size) << error;
    EXPECT_EQ(size->width, 16384);
    EXPECT_EQ(size->height, 16384);
    // Given the whole file, Decode still refuses it and explains why through error.
    EXPECT_FALSE(engine::picture::Decode(bomb, error));
    EXPECT_NE(error.find("over the budget"), std::string::npos) << error;
}

}  // namespace
