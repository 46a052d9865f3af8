// Interoperability with the .NET serializer, through the peer in ../shared/tools/nrbf-peer.
// These tests never skip: without the peer they fail and say why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/facility-save/SaveJson.h"
#include "game/persistence/SaveFileReader.h"
#include "game/persistence/SaveFileWriter.h"
#include "tests/game/persistence/SaveTestSupport.h"
#include "tests/game/persistence/SaveVariants.h"

using namespace savetest;

namespace {

#define REQUIRE_PEER()                                                                        \
    do {                                                                                      \
        if (const std::string missing = Peer::Missing(); !missing.empty()) FAIL() << missing; \
    } while (0)

struct Description {
    const char* name;
    std::string json;
};

std::string QuestItems(int count) {
    std::string s = "[";
    for (int i = 0; i < count; ++i)
        s += (i ? ", " : "") + std::string("[\"QuestItem_") + std::to_string(i) + "\", true]";
    return s + "]";
}

// Records the game saves, collections built fresh.
std::vector<Description> GameRecords() {
    return {
        {"new game",
         R"({"isMessageAudio": true, "isFirstStart": true, "IsNeedMessageGenerator": true,
             "IsNeedMessageDoor": true, "positions": {"x": 2.5, "y": 1.0799999, "z": -14.75}})"},
        {"Cyrillic and emoji names",
         R"({"InventoryItems": [{"Name": "Энергоячейка", "ItemType": "Energy"},
                                {"Name": "🔋 Батарея", "ItemType": "Energy"},
                                {"Name": "⚙️ Gear", "ItemType": "SmallGear"}],
             "QuestItems": [["Квест_Ремень", true]], "GeneratorItems": [["Слот 🔧", false]]})"},
        {"two items of one kind",
         R"({"InventoryItems": [{"Name": "Small gear", "ItemType": "SmallGear"},
                                {"Name": "Small gear", "ItemType": "SmallGear"}],
             "QuestItems": [["QuestItem_BigGear", true]],
             "GeneratorItems": [["Slot_SmallGear", false], ["Slot_SmallGear2", false]]})"},
        {"empty inventory",
         R"({"isFirstStart": true, "QuestItems": )" + QuestItems(9) +
             R"(, "GeneratorItems": [["Slot_Energy", false], ["Slot_SmallGear", false],
             ["Slot_BigGear", false], ["Slot_Belt", false], ["Slot_Motherboard", false],
             ["Slot_BranchPipe", false]]})"},
        {"full inventory",
         R"({"positions": {"x": -120.125, "y": 0.5, "z": 1e-3}, "InventoryItems": [
             {"Name": "Energy cell", "ItemType": "Energy"}, {"Name": "Small gear", "ItemType": "SmallGear"},
             {"Name": "Big gear", "ItemType": "BigGear"}, {"Name": "Belt", "ItemType": "Belt"},
             {"Name": "Motherboard", "ItemType": "Motherboard"}, {"Name": "Card 3", "ItemType": "AccessCardLevel3"}],
             "QuestItems": [["Q", true]], "GeneratorItems": [["S", true]]})"},
        {"40 quest items",
         R"({"QuestItems": )" + QuestItems(40) + R"(, "GeneratorItems": [["S", false]]})"},
        {"end of the game: no quest items left",
         R"({"GeneratorItems": [["Slot_Energy", true], ["Slot_Belt", true], ["Slot_BigGear", true]]})"},
        {"generator without slots", R"({"QuestItems": [["Q1", true], ["Q2", true]]})"},
        {"unusual floats", R"({"positions": {"x": "NaN", "y": -0.0, "z": 1.401298E-45}})"},
        {"large floats",
         R"({"positions": {"x": 3.40282347E+38, "y": "-Infinity", "z": 16777216}})"},
        {"undefined kinds",
         R"({"InventoryItems": [{"Name": "zero", "ItemType": 0}, {"Name": "big", "ItemType": 2147483647},
             {"Name": "negative", "ItemType": -5}, {"Name": "free", "ItemType": "FreeDoorAccess"}]})"},
        {"long names and escapes", R"({"InventoryItems": [{"Name": ")" + std::string(200, 'n') +
                                       R"(", "ItemType": "Belt"},
             {"Name": ")" + std::string(20000, 'm') +
                                       R"(", "ItemType": "Belt"},
             {"Name": "tab\there \"quoted\" \u0001 \u007f back\\slash\nline", "ItemType": "Belt"}]})"},
    };
}

// Files in the other shapes the serializer writes for the same graph: shared strings,
// other capacities, maps after removals, null collections, another comparer.
struct Shape {
    const char* name;
    std::string json;
    bool readable;  // by the game's reader
    const char* error = "";
};

std::vector<Shape> SerializerShapes() {
    return {
        {"shared item names",
         R"({"InventoryItems": [{"Name": "Gear", "ItemType": "SmallGear"}, {"Name": "Gear", "ItemType": "SmallGear"}],
             "build": {"shareNames": true}})",
         true},
        {"names shared with keys",
         R"({"InventoryItems": [{"Name": "Belt", "ItemType": "Belt"}], "QuestItems": [["Belt", true]],
             "GeneratorItems": [["Belt", false]], "build": {"shareNames": true, "shareKeys": true}})",
         true},
        {"list with spare capacity and removals",
         R"({"build": {"InventoryItems": {"capacity": 16, "ops": [["add", {"Name": "A", "ItemType": 1}],
             ["add", {"Name": "B", "ItemType": 2}], ["insert", 0, {"Name": "C", "ItemType": 3}], ["removeAt", 1]]}}})",
         true},
        {"map after removals",
         R"({"build": {"QuestItems": {"ops": [["add", "A", true], ["add", "B", true], ["add", "C", true],
             ["add", "D", true], ["add", "E", true], ["add", "F", true], ["remove", "B"], ["remove", "D"],
             ["add", "G", false], ["add", "H", true], ["set", "A", false]]}}})",
         true},
        {"cleared map and presized map",
         R"({"build": {"QuestItems": {"ops": [["add", "A", true], ["clear"]]},
             "GeneratorItems": {"capacity": 10, "ops": []}}})",
         true},
        {"null inventory", R"({"InventoryItems": null})", false, "SaveData.InventoryItems is null"},
        {"null map", R"({"GeneratorItems": null})", false, "SaveData.GeneratorItems is null"},
        {"null item", R"({"InventoryItems": [null]})", false, "item 0 of the list is null"},
        {"null name", R"({"InventoryItems": [{"Name": null, "ItemType": 1}]})", false,
         "InventoryItemObject.Name is null"},
        {"ordinal comparer",
         R"({"build": {"QuestItems": {"comparer": "ordinal", "ops": [["add", "A", true]]}}})",
         false, "has no place in a save file"},
    };
}

Bytes PeerWrite(const TempDir& dir, const std::string& json) {
    const std::string in = dir.File("in.json"), out = dir.File("peer.dat");
    WriteText(in, json);
    const ProgramOutput written = Peer::Run({"write", in, out});
    EXPECT_EQ(written.status, 0) << written.err;
    return ReadFile(out);
}

size_t FirstDifference(const Bytes& a, const Bytes& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

TEST(SaveInterop, WriterMatchesTheSerializerByteForByte) {
    REQUIRE_PEER();
    TempDir dir;
    for (const Description& d : GameRecords()) {
        SCOPED_TRACE(d.name);
        SaveData data;
        ASSERT_EQ(SaveJson::FromJson(d.json, data), "");
        const Bytes ours = SaveFileWriter::Write(data);
        const Bytes theirs = PeerWrite(dir, d.json);
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs)
            << "first difference at offset " << FirstDifference(ours, theirs);
    }
}

TEST(SaveInterop, ShowPrintsWhatTheSerializerReads) {
    REQUIRE_PEER();
    TempDir dir;
    std::vector<std::string> jsons;
    for (const Description& d : GameRecords()) jsons.push_back(d.json);
    for (const Shape& s : SerializerShapes())
        if (s.readable) jsons.push_back(s.json);
    for (const std::string& json : jsons) {
        SCOPED_TRACE(json.substr(0, 120));
        const Bytes file = PeerWrite(dir, json);
        const std::string path = dir.File("file.dat");
        WriteFile(path, file);
        const ProgramOutput theirs = Peer::Run({"read", path});
        ASSERT_EQ(theirs.status, 0) << theirs.err;
        const ProgramOutput ours = RunProgram(FACILITY_SAVE_TOOL, {"show", path});
        ASSERT_EQ(ours.status, 0) << ours.err;
        EXPECT_EQ(ours.out, theirs.out);
    }
}

TEST(SaveInterop, ReaderHandlesEveryShapeTheSerializerWrites) {
    REQUIRE_PEER();
    TempDir dir;
    for (const Shape& s : SerializerShapes()) {
        SCOPED_TRACE(s.name);
        const Bytes file = PeerWrite(dir, s.json);
        const SaveReadResult result = SaveFileReader::Read(file);
        if (!s.readable) {
            ASSERT_FALSE(result);
            EXPECT_NE(result.error.find(s.error), std::string::npos) << result.error;
            continue;
        }
        ASSERT_TRUE(result) << result.error;
        const std::string path = dir.File("file.dat");
        WriteFile(path, file);
        const ProgramOutput theirs = Peer::Run({"read", path});
        ASSERT_EQ(theirs.status, 0) << theirs.err;
        EXPECT_EQ(SaveJson::ToJson(*result.data), theirs.out);
    }
}

// Each hand-made variant is judged as the serializer's safe reading judges it (the game's
// reader also refuses records the game could not load).
TEST(SaveInterop, VariantsAreJudgedAsTheSerializerJudgesThem) {
    REQUIRE_PEER();
    TempDir dir;
    const SaveData mid = MidGame();
    const Bytes base = SaveFileWriter::Write(mid);
    const std::string path = dir.File("variant.dat");
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        if (v.peer == PeerVerdict::Crashes) continue;
        WriteFile(path, v.change(base));
        const ProgramOutput theirs = Peer::Run({"read", "--any-library", path});
        const bool peerAccepts = v.accepted || v.peer == PeerVerdict::Accepts;
        EXPECT_EQ(theirs.status == 0, peerAccepts) << theirs.err;
        if (!v.accepted || theirs.status != 0) continue;
        const SaveReadResult ours = SaveFileReader::Read(ReadFile(path));
        ASSERT_TRUE(ours) << ours.error;
        EXPECT_EQ(SaveJson::ToJson(*ours.data), theirs.out);
    }
}

// A game built with its code library under another name writes that name into the file; the
// record still reads. Built for real: the same types compiled as "OtherGame".
TEST(SaveInterop, ReadsAFileFromAGameLibraryOfAnotherName) {
    REQUIRE_PEER();
    TempDir dir;
    const std::string source =
        std::string(std::getenv("FACILITY_SOURCE_DIR")) + "/../shared/tools/nrbf-peer/SaveTypes.cs";
    const std::string library = dir.File("OtherGame.dll"), program = dir.File("write.exe");
    WriteText(dir.File("write.cs"), R"(
        using System.IO;
        using System.Runtime.Serialization.Formatters.Binary;
        static class Write {
            static void Main(string[] args) {
                var d = new SaveData();
                d.positions.x = 31.40625f; d.positions.y = -3.5f; d.positions.z = 7.0625f;
                d.isFirstStart = true; d.IsNeedMessageDoor = true;
                d.InventoryItems.Add(new InventoryItemObject { Name = "Small gear", ItemType = ItemType.SmallGear });
                d.InventoryItems.Add(new InventoryItemObject { Name = "Energy cell", ItemType = ItemType.Energy });
                d.InventoryItems.Add(new InventoryItemObject { Name = "Belt", ItemType = ItemType.Belt });
                d.QuestItems.Add("QuestItem_A", true); d.QuestItems.Add("QuestItem_B", true);
                d.GeneratorItems.Add("Slot_1", false); d.GeneratorItems.Add("Slot_2", true);
                using (var f = File.Create(args[0])) new BinaryFormatter().Serialize(f, d);
            }
        })");
    const ProgramOutput lib =
        RunProgram("mcs", {"-nologo", "-target:library", "-out:" + library, source});
    ASSERT_EQ(lib.status, 0) << "mcs (Debian package mono-mcs) failed or is missing: " << lib.out
                             << lib.err;
    const ProgramOutput exe = RunProgram(
        "/usr/bin/mcs", {"-nologo", "-r:" + library, "-out:" + program, dir.File("write.cs")});
    ASSERT_EQ(exe.status, 0) << exe.out << exe.err;
    const std::string path = dir.File("other.dat");
    const ProgramOutput run = RunProgram("mono", {program, path});
    ASSERT_EQ(run.status, 0) << "mono (Debian package mono-runtime): " << run.err;

    const Bytes file = ReadFile(path);
    ASSERT_NE(Find(file, Str("OtherGame, Version=0.0.0.0")), std::string::npos);
    const SaveReadResult result = SaveFileReader::Read(file);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(SameRecord(*result.data, MidGame()));
    // The hand-made variant of the same name is exactly what the runtime wrote.
    const Bytes base = SaveFileWriter::Write(MidGame());
    for (const Variant& v : Variants()) {
        if (v.name != "another library name") continue;
        EXPECT_TRUE(v.change(base) == file);
    }
}

TEST(SaveInterop, ToolWritesWhatTheSerializerReadsAndChecksFiles) {
    REQUIRE_PEER();
    TempDir dir;
    const std::string json = GameRecords()[1].json, in = dir.File("in.json"),
                      out = dir.File("out.dat");
    WriteText(in, json);
    const ProgramOutput written = RunProgram(FACILITY_SAVE_TOOL, {"write", in, out});
    ASSERT_EQ(written.status, 0) << written.err;
    const ProgramOutput checked = Peer::Run({"check", in, out});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(RunProgram(FACILITY_SAVE_TOOL, {"check", out}).status, 0);

    // Bytes after the record: loading ignores them (show warns), check calls the file bad.
    WriteFile(out, Cat({ReadFile(out), Bytes(3, 0)}));
    const ProgramOutput trailing = RunProgram(FACILITY_SAVE_TOOL, {"check", out});
    EXPECT_EQ(trailing.status, 1);
    EXPECT_EQ(trailing.err, out + ": 3 byte(s) after the end of the record\n");
    const ProgramOutput shown = RunProgram(FACILITY_SAVE_TOOL, {"show", out});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("3 byte(s) after the end of the record"), std::string::npos);
    EXPECT_EQ(shown.out, Peer::Run({"read", out}).out);

    WriteText(out, "garbage");
    const ProgramOutput garbage = RunProgram(FACILITY_SAVE_TOOL, {"check", out});
    EXPECT_EQ(garbage.status, 1);
    EXPECT_EQ(garbage.err.find(out + ": at offset 0x0000: "), 0u) << garbage.err;
    EXPECT_EQ(std::count(garbage.err.begin(), garbage.err.end(), '\n'), 1);

    WriteText(in, R"({"build": {"shareNames": true}})");
    const ProgramOutput build = RunProgram(FACILITY_SAVE_TOOL, {"write", in, out});
    EXPECT_EQ(build.status, 1);
    EXPECT_NE(build.err.find("\"build\" is not supported"), std::string::npos) << build.err;
}

}  // namespace
