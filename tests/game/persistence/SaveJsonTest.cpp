/*
 * Checks the JSON form of a save record in both directions. Floats are compared with a table of
 * expected texts and then read back over a sweep of bit patterns. Whole records go through ToJson
 * and FromJson and must come back unchanged, nulls included, while faulty descriptions must give
 * an error that names the fault.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/facility-save/SaveJson.h"
#include "tests/game/persistence/SaveTestSupport.h"

using namespace savetest;

namespace {

// Copying the bytes keeps the exact pattern, which the NaN below needs, and avoids reading an
// integer through a float pointer.
float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// .NET's round-trip text: 7 digits when they read back, else 9; fixed point for decimal
// exponents from -5 to the precision, else scientific with a signed two-digit exponent.
TEST(SaveJson, FloatsPrintAsTheRuntimePrintsThem) {
    // For 1.0799999f seven digits give 1.08, which reads back as another float, so nine digits are
    // printed. 1e7f needs one digit and its exponent 7 reaches the precision of 7, hence 1E+07.
    // 16777216 needs nine digits, so the same exponent stays in fixed point. Infinities and NaN
    // are quoted because JSON has no numbers for them.
    const std::vector<std::pair<float, std::string>> table = {
        {0.0f, "0"},
        {-0.0f, "-0.0"},
        {1.0799999f, "1.07999992"},
        {2.5f, "2.5"},
        {-14.75f, "-14.75"},
        {1e7f, "1E+07"},
        {16777216.0f, "16777216"},
        {1234567.0f, "1234567"},
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},
        {1.5e-7f, "1.5E-07"},
        {std::numeric_limits<float>::max(), "3.40282347E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {0.00048828125f, "0.00048828125"},     // 7 digits would not read back
        {0.0001220703125f, "0.000122070313"},  // an exact tie rounds away from zero
        {std::numeric_limits<float>::infinity(), "\"Infinity\""},
        {-std::numeric_limits<float>::infinity(), "\"-Infinity\""},
        {FromBits(0xffc00000), "\"NaN\""},
    };
    for (const auto& [value, text] : table) EXPECT_EQ(SaveJson::FloatText(value), text) << text;
}

TEST(SaveJson, TextRoundTripsTheRecord) {
    SaveData data = MidGame();
    data.positions = {1.0799999f, -0.0f, std::numeric_limits<float>::denorm_min()};
    data.InventoryItems.push_back({"tab\t\"quote\" \x01 \x7f Энергоячейка 🔋", ItemType{77}});
    SaveRecord back;
    ASSERT_EQ(SaveJson::FromJson(SaveJson::ToJson(data), back), "");
    EXPECT_TRUE(SameRecord(std::move(back).ToSaveData(), data));

    // Nulls the serializer can hold survive too.
    SaveRecord nulls = SaveRecord::From(data);
    nulls.InventoryItems->push_back(std::nullopt);
    nulls.InventoryItems->push_back(StoredItem{std::nullopt, ItemType::Belt});
    nulls.QuestItems.reset();
    ASSERT_EQ(SaveJson::FromJson(SaveJson::ToJson(nulls), back), "");
    EXPECT_EQ(SaveJson::ToJson(back), SaveJson::ToJson(nulls));
    // The variable back still holds the previous record, so the equality below also shows that
    // FromJson leaves nothing of it behind.
    SaveRecord none;
    none.InventoryItems.reset();
    none.GeneratorItems.reset();
    ASSERT_EQ(SaveJson::FromJson(SaveJson::ToJson(none), back), "");
    EXPECT_EQ(back, none);
}

TEST(SaveJson, DescriptionsTheSerializerCannotHoldAreRefused) {
    // Each message is matched in part. 2147483648 is one more than the largest 32-bit integer, and
    // 1e39 exceeds the largest float, about 3.4e38.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"[]", "the top level must be an object"},
        {R"({"InventoryItems": 1})", "InventoryItems must be an array of items or null"},
        {R"({"InventoryItems": [1]})", "InventoryItems[0] must be"},
        {R"({"InventoryItems": [{"Name": 1, "ItemType": 1}]})",
         "InventoryItems[0].Name must be a string"},
        {R"({"InventoryItems": [{"Name": "a", "ItemType": "Sword"}]})",
         "unknown ItemType \"Sword\""},
        {R"({"InventoryItems": [{"Name": "a", "ItemType": 2147483648}]})", "32-bit integer"},
        {R"({"InventoryItems": [{"Name": "a", "ItemType": 1.5}]})", "32-bit integer"},
        {R"({"QuestItems": [["a", true], ["a", false]]})", "the key \"a\" twice"},
        {R"({"QuestItems": [[null, true]]})", "key must be a string"},
        {R"({"GeneratorItems": {"a": true}})", "array of [KEY, BOOL] pairs"},
        {R"({"positions": {"x": 1e39}})", "out of the range of a float"},
        {R"({"positions": {"w": 1}})", "unknown key \"w\" in positions"},
        {R"({"isFirstStart": 1})", "isFirstStart must be true or false"},
        {R"({"extra": 1})", "unknown key \"extra\""},
        {R"({"isFirstStart": true, "isFirstStart": false})", "appears twice"},
        {R"({"build": {}})", "\"build\" is not supported"},
        {R"({"isFirstStart": tru})", "JSON at byte"},
    };
    for (const auto& [json, error] : table) {
        SaveRecord data;
        const std::string got = SaveJson::FromJson(json, data);
        EXPECT_NE(got.find(error), std::string::npos) << json << " -> " << got;
    }
}

}  // namespace

namespace {

TEST(SaveJson, FloatTextReadsBackExactly) {
    // The odd step varies the low bits too and visits 65552 patterns. The counter has 64 bits
    // because a 32-bit one would wrap and never pass the limit.
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 65521) {
        const float f = FromBits(static_cast<uint32_t>(bits));
        if (std::isnan(f) || std::isinf(f)) continue;
        const std::string text = SaveJson::FloatText(f);
        const float back = std::strtof(text.c_str(), nullptr);
        // Compares bytes because -0.0 and 0.0 are equal as numbers.
        ASSERT_EQ(std::memcmp(&back, &f, 4), 0) << text;
        ASSERT_LE(text.size(), 16u) << text;
    }
}

}  // namespace
