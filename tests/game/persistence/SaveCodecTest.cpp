/*
 * Checks that SaveFileWriter and SaveFileReader agree on the save format, and that the reader
 * refuses damaged input with a message. Records are written to bytes and read back, either
 * untouched or after a change: named variants, cuts at each length, and single bytes overwritten.
 * A read gives a result that tests true and holds the data, or tests false and holds an error. The
 * last tests cover the limit on map entries and many records sharing one map.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/persistence/SaveFileReader.h"
#include "game/persistence/SaveFileWriter.h"
#include "tests/game/persistence/SaveTestSupport.h"
#include "tests/game/persistence/SaveVariants.h"

using namespace savetest;

namespace {

// The writer's output must be used up completely, so leftover bytes fail too. On a failed read the
// default record is returned, which avoids touching missing data; the failure is already recorded
// by then.
SaveData RoundTrip(const SaveData& data) {
    const Bytes bytes = SaveFileWriter::Write(data);
    SaveReadResult result = SaveFileReader::Read(bytes);
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(result.trailingBytes, 0u);
    return result ? *result.data : SaveData{};
}

// Copies the bit pattern unchanged, which allows values that no ordinary literal gives, such as a
// NaN with a chosen payload.
float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(SaveCodec, RoundTripsRecordsOfEveryShape) {
    std::vector<SaveData> records;
    records.push_back(SaveData{});  // constructor defaults
    records.push_back(MidGame());

    SaveData newGame;
    newGame.isMessageAudio = newGame.isFirstStart = true;
    newGame.IsNeedMessageGenerator = newGame.IsNeedMessageDoor = true;
    records.push_back(newGame);

    // The end of the game: every quest item taken, every slot filled.
    SaveData end;
    for (const char* slot : {"Slot_Energy", "Slot_Belt", "Slot_Gear"})
        end.GeneratorItems.Add(slot, true);
    records.push_back(end);

    // Unusual floats, undefined kinds, long and non-ASCII names, many entries.
    SaveData odd;
    // A plain comparison would not do for these: a NaN is unequal even to itself, and -0.0 equals
    // 0.0, so a lost sign would go unnoticed.
    odd.positions = {FromBits(0x7fc00001), -0.0f, std::numeric_limits<float>::denorm_min()};
    odd.InventoryItems = {{"", ItemType{0}},
                          {"Энергоячейка", ItemType{42}},
                          {"🔋 Батарея", ItemType{-7}},
                          {std::string(200, 'x'), ItemType::Generator},
                          {std::string(20000, 'y'), ItemType::AccessCardLevel3}};
    // Every third entry, starting with 0, is false: 14 of the 40, with 26 true. Both values are
    // therefore spread through the map.
    for (int i = 0; i < 40; ++i) odd.QuestItems.Add("QuestItem_" + std::to_string(i), i % 3 != 0);
    odd.GeneratorItems.Add("Слот", false);
    records.push_back(odd);

    // Capacities that need each form of null run: 1 null, a short run, a run of 256 or more.
    for (const size_t count : {3u, 5u, 200u, 300u}) {
        SaveData many;
        for (size_t i = 0; i < count; ++i)
            many.InventoryItems.push_back({"item " + std::to_string(i), ItemType::Belt});
        records.push_back(many);
    }

    for (const SaveData& record : records) EXPECT_TRUE(SameRecord(RoundTrip(record), record));
}

TEST(SaveCodec, CollectionSizesFollowTheRuntime) {
    // (count, list capacity, map bucket count) for collections filled one entry at a time.
    const std::vector<std::tuple<size_t, int32_t, int32_t>> table = {
        {0, 0, 0},  {1, 4, 3},    {3, 4, 3},    {4, 4, 7},    {5, 8, 7},      {7, 8, 7},
        {8, 8, 17}, {17, 32, 17}, {18, 32, 37}, {38, 64, 89}, {90, 128, 197}, {198, 256, 431}};
    for (const auto& [count, capacity, hashSize] : table) {
        EXPECT_EQ(SaveFileWriter::ListCapacity(count), capacity) << count;
        EXPECT_EQ(SaveFileWriter::MapHashSize(count), hashSize) << count;
    }
}

TEST(SaveCodec, WriterReusesTheCallersBuffer) {
    // The buffer starts with ten foreign bytes. Equality with a fresh write shows that they are
    // replaced, not kept in front of the record.
    Bytes buffer(10, 0xee);
    SaveFileWriter::WriteTo(MidGame(), buffer);
    EXPECT_EQ(buffer, SaveFileWriter::Write(MidGame()));
}

TEST(SaveCodec, VariantsOfAGoodFile) {
    const Bytes base = SaveFileWriter::Write(MidGame());
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        // Each variant is applied to the same good file, so changes never add up.
        const Bytes file = v.change(base);
        const SaveReadResult result = SaveFileReader::Read(file);
        if (v.accepted) {
            EXPECT_TRUE(result) << result.error;
        } else {
            ASSERT_FALSE(result);
            // A refusal must name the expected fault and also the offset, so that a file refused
            // for some other reason does not pass.
            EXPECT_NE(result.error.find(v.error), std::string::npos) << result.error;
            EXPECT_NE(result.error.find("at offset 0x"), std::string::npos) << result.error;
        }
    }
}

TEST(SaveCodec, AcceptedVariantsKeepTheRecord) {
    const SaveData mid = MidGame();
    const Bytes base = SaveFileWriter::Write(mid);
    for (const Variant& v : Variants()) {
        if (!v.accepted) continue;
        SCOPED_TRACE(v.name);
        const SaveReadResult result = SaveFileReader::Read(v.change(base));
        ASSERT_TRUE(result) << result.error;
        // The one accepted variant that loses data: the list's stated size is honoured over what
        // is stored, so only the first item remains.
        if (v.name == "_size smaller than the items stored") {
            ASSERT_EQ(result.data->InventoryItems.size(), 1u);
            EXPECT_EQ(result.data->InventoryItems[0], mid.InventoryItems[0]);
        } else {
            EXPECT_TRUE(SameRecord(*result.data, mid));
        }
        // Bytes after the end marker are counted but do not make the file invalid.
        EXPECT_EQ(result.trailingBytes, v.name == "bytes after MessageEnd" ? 16u : 0u);
    }
}

TEST(SaveCodec, EveryTruncationIsRefused) {
    const Bytes base = SaveFileWriter::Write(MidGame());
    // Starts with an empty input and stops one byte short of the whole file. The span only views
    // the first bytes, so nothing is copied for each length.
    for (size_t n = 0; n < base.size(); ++n) {
        const SaveReadResult result = SaveFileReader::Read(std::span(base.data(), n));
        ASSERT_FALSE(result) << "cut to " << n << " bytes";
        ASSERT_FALSE(result.error.empty());
    }
}

// Every single-byte change either reads or is refused with a message; never a crash.
TEST(SaveCodec, EverySingleByteChangeIsHandled) {
    const Bytes base = SaveFileWriter::Write(MidGame());
    for (size_t i = 0; i < base.size(); ++i) {
        for (const uint8_t value : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x7f), uint8_t(0xff)}) {
            Bytes file = base;
            file[i] = value;
            const SaveReadResult result = SaveFileReader::Read(file);
            // Either outcome is allowed, since the new value may equal the old one or change only
            // data. What must not happen is a refusal without a message.
            ASSERT_TRUE(result || !result.error.empty()) << i;
        }
    }
}

TEST(SaveCodec, MapsWithMoreEntriesThanASaveHoldsAreRefused) {
    SaveData huge;
    // The writer sets no limit of its own here; the reader does the refusing. The bound lies above
    // 4000, a size the last test reads successfully.
    for (int i = 0; i < 5000; ++i) huge.QuestItems.Add("q" + std::to_string(i), true);
    const SaveReadResult result = SaveFileReader::Read(SaveFileWriter::Write(huge));
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("more than a save can hold"), std::string::npos) << result.error;
}

}  // namespace

namespace {

// Records that share collections cost one reading of each collection, not one per record.
TEST(SaveCodec, ManyRecordsSharingALargeMapRead) {
    SaveData data;
    for (int i = 0; i < 4000; ++i) data.QuestItems.Add("QuestItem_" + std::to_string(i), true);
    Bytes file = SaveFileWriter::Write(data);
    // The end marker has to go before more records are appended, and is put back after the last
    // one.
    file.pop_back();  // MessageEnd
    // With 2000 further records over a map of 4000 entries, reading the map again for each would
    // mean 8 million entries. The numbers step by two to stay distinct, 100000 and -100001, then
    // 100002 and -100003, while the closing 4, 5 and 6 are the same in every copy, which is what
    // makes them share.
    for (int i = 0; i < 2000; ++i) {
        const Bytes copy =
            Cat({Bytes{1}, I32(100000 + 2 * i), I32(1), Bytes{1}, I32(-100001 - 2 * i), I32(-3),
                 Bytes(12, 0), Bytes{1, 1, 1, 1, 9}, I32(4), Bytes{9}, I32(5), Bytes{9}, I32(6)});
        file.insert(file.end(), copy.begin(), copy.end());
    }
    file.push_back(0x0b);
    const SaveReadResult result = SaveFileReader::Read(file);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.data->QuestItems.size(), 4000u);
}

}  // namespace
