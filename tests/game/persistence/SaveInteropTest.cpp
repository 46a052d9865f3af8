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

// A macro and not a function, because FAIL returns from the function it stands in and must end the
// test itself. The do-while lets it be used as a single statement.
#define REQUIRE_PEER()                                                                        \
    do {                                                                                      \
        if (const std::string missing = Peer::Missing(); !missing.empty()) FAIL() << missing; \
    } while (0)

// The same JSON text goes to the peer and to the code under test, so both sides start from one
// description.
struct Description {
    const char* name;
    std::string json;
};

// Builds the JSON pairs by hand: a count of 2 gives [["QuestItem_0", true], ["QuestItem_1",
// true]], and 0 gives an empty array.
std::string QuestItems(int count) {
    std::string s = "[";
    for (int i = 0; i < count; ++i)
        s += (i ? ", " : "") + std::string("[\"QuestItem_") + std::to_string(i) + "\", true]";
    return s + "]";
}

// Records the game saves, collections built fresh.
std::vector<Description> GameRecords() {
    // Position and wording matter here. The tool test takes entry 1 by index, AllShapes finds
    // "undefined kinds" by its name, and the writer test treats the text null in a description as
    // a sign of a null record, so no entry may contain it. The names of 200 and 20000 bytes are
    // there for the length prefix, which holds seven bits per byte: up to 127 fits one byte, up to
    // 16383 two, and beyond that three.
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

// Records with the nulls the serializer holds and the game never writes.
std::vector<Description> NullRecords() {
    // A run of 300 nulls is more than a one-byte count can hold, so the format has to use its null
    // record with a 32-bit count. Real items on both sides show that reading resumes at the right
    // place after the run.
    std::string manyNulls = "[{\"Name\": \"first\", \"ItemType\": 1}";
    for (int i = 0; i < 300; ++i) manyNulls += ", null";
    manyNulls += ", {\"Name\": \"last\", \"ItemType\": 2}]";
    // Entry 4 is taken by index in the tool test, which expects its first item to be null. Each
    // description contains the word null, which keeps these records away from the game's own
    // writer.
    return {
        {"null inventory", R"({"InventoryItems": null, "QuestItems": [["Q", true]]})"},
        {"null quest items", R"({"QuestItems": null, "GeneratorItems": [["S", true]]})"},
        {"null generator items", R"({"QuestItems": [["Q", true]], "GeneratorItems": null})"},
        {"every collection null",
         R"({"InventoryItems": null, "QuestItems": null, "GeneratorItems": null})"},
        {"null items and names",
         R"({"InventoryItems": [null, {"Name": null, "ItemType": 1}, null, null,
             {"Name": "a", "ItemType": "SmallGear"}, null], "GeneratorItems": [["A", true]]})"},
        {"only null items", R"({"InventoryItems": [null, null, null, null, null]})"},
        {"a run of 300 null items", R"({"InventoryItems": )" + manyNulls + "}"},
        {"null names shared with a null list elsewhere",
         R"({"InventoryItems": [{"Name": null, "ItemType": 3}, {"Name": null, "ItemType": 4}],
             "QuestItems": null})"},
    };
}

// Files in the other shapes the serializer writes for the same graph: shared strings,
// other capacities, maps after removals, null collections, another comparer.
struct Shape {
    const char* name;
    std::string json;
    // Whether the peer reads its own file back, and with it whether the tool's show must succeed.
    bool peerReads;
    // Matched as a part of the message. Its wording also decides who is expected to refuse: text
    // with " is null" means the reader, other text means the later check.
    const char* gameError = "";  // why the game cannot load the record; empty if it can
};

std::vector<Shape> SerializerShapes() {
    // The "build" part replays operations on the collections and is meant for the peer alone;
    // SaveJson refuses it. In the list case, adding A and B, inserting C at 0 and removing index 1
    // leaves C, B in a list with room for 16. In the map case six entries remain, A, C, E, F, G
    // and H, with A changed to false.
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
        {"null inventory", R"({"InventoryItems": null})", true, "SaveData.InventoryItems is null"},
        {"null map", R"({"GeneratorItems": null})", true, "SaveData.GeneratorItems is null"},
        {"null item", R"({"InventoryItems": [null]})", true, "item 0 of the list is null"},
        {"null name", R"({"InventoryItems": [{"Name": null, "ItemType": 1}]})", true,
         "InventoryItemObject.Name is null"},
        {"ordinal comparer",
         R"({"build": {"QuestItems": {"comparer": "ordinal", "ops": [["add", "A", true]]}}})",
         false, "has no place in a save file"},
    };
}

std::vector<Shape> AllShapes() {
    // Starts from the special shapes and adds the plain and null records, so that one loop can
    // cover them all.
    std::vector<Shape> shapes = SerializerShapes();
    // Kinds nobody carries: the level refuses them, the reader does not.
    for (const Description& d : GameRecords())
        shapes.push_back({d.name, d.json, true,
                          d.name == std::string("undefined kinds") ? "cannot be carried" : ""});
    // The shared ending " is null" is enough, since the field or item named before it differs from
    // record to record.
    for (const Description& d : NullRecords()) shapes.push_back({d.name, d.json, true, " is null"});
    return shapes;
}

// Uses the same two file names on each call, so the bytes are returned and nobody should rely on
// the files afterwards. The status is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
Bytes PeerWrite(const TempDir& dir, const std::string& json) {
    const std::string in = dir.File("in.json"), out = dir.File("peer.dat");
    WriteText(in, json);
    const ProgramOutput written = Peer::Run({"write", in, out});
    EXPECT_EQ(written.status, 0) << written.err;
    return ReadFile(out);
}

// If one input is the beginning of the other, the result is the shorter length: {1, 2} against {1,
// 2, 3} gives 2. Equal inputs give their common length.
size_t FirstDifference(const Bytes& a, const Bytes& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

// Compares to a bool first, so that a mismatch prints one offset to look up and not the contents
// of both files.
void ExpectSameBytes(const Bytes& ours, const Bytes& theirs) {
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "first difference at offset " << FirstDifference(ours, theirs);
}

// The game's writer for what it saves, the tool's for every record the serializer holds.
TEST(SaveInterop, WritersMatchTheSerializerByteForByte) {
    REQUIRE_PEER();
    TempDir dir;
    std::vector<Description> records = GameRecords();
    for (const Description& d : NullRecords()) records.push_back(d);
    for (const Description& d : records) {
        SCOPED_TRACE(d.name);
        SaveRecord record;
        // FromJson returns an empty string on success, so the comparison also prints the reason
        // when it fails.
        ASSERT_EQ(SaveJson::FromJson(d.json, record), "");
        const Bytes theirs = PeerWrite(dir, d.json);
        ExpectSameBytes(SaveFileWriter::Write(record), theirs);
        // Records without nulls can be turned into the game's SaveData, and that writer must give
        // the same bytes. The conversion works on a copy, so the record itself stays usable.
        if (d.json.find("null") == std::string::npos)
            ExpectSameBytes(SaveFileWriter::Write(SaveRecord(record).ToSaveData()), theirs);
    }
}

// show prints whatever the serializer reads, exactly as it prints it, even a record the game
// refuses; check says whether the game loads it, and why not.
TEST(SaveInterop, ShowPrintsWhatTheSerializerReadsAndCheckJudgesItAsTheGame) {
    REQUIRE_PEER();
    TempDir dir;
    for (const Shape& s : AllShapes()) {
        SCOPED_TRACE(s.name);
        const std::string path = dir.File("file.dat");
        // The peer writes the file, then four readers judge the same bytes: the peer, the tool's
        // show, the tool's check and the game's reader called directly.
        WriteFile(path, PeerWrite(dir, s.json));
        const ProgramOutput theirs = Peer::Run({"read", path});
        const ProgramOutput ours = RunProgram(FACILITY_SAVE_TOOL, {"show", path});
        const ProgramOutput checked = RunProgram(FACILITY_SAVE_TOOL, {"check", path});
        const SaveReadResult loaded = SaveFileReader::Read(ReadFile(path));
        // Asserted, because the comparisons below make no sense once the two programs disagree on
        // whether the file can be read at all.
        ASSERT_EQ(theirs.status == 0, s.peerReads) << theirs.err;
        ASSERT_EQ(ours.status, theirs.status) << ours.err;
        EXPECT_EQ(ours.out, theirs.out);
        // Where the peer refuses, there is no output to compare further. It is enough that show
        // gives the reason and that check fails too.
        if (!s.peerReads) {
            EXPECT_NE(ours.err.find(s.gameError), std::string::npos) << ours.err;
            EXPECT_EQ(checked.status, 1);
            continue;
        }
        // There are three outcomes. With no error text, the reader loads the record and check
        // exits with 0. With "SaveData.InventoryItems is null", the reader itself refuses. With
        // "cannot be carried", the reader loads the record but check still exits with 1.
        const bool gameLoads = std::string(s.gameError).empty();
        const bool readerRefuses = std::string(s.gameError).find(" is null") != std::string::npos;
        EXPECT_EQ(bool(loaded), !readerRefuses) << loaded.error;
        EXPECT_EQ(checked.status, gameLoads ? 0 : 1) << checked.err;
        if (gameLoads) continue;
        // For the third outcome the reader has no error to look at, so the reason is sought in the
        // output of check alone.
        if (readerRefuses) {
            EXPECT_NE(loaded.error.find(s.gameError), std::string::npos) << loaded.error;
        }
        EXPECT_NE(checked.err.find(s.gameError), std::string::npos) << checked.err;
        EXPECT_NE(checked.err.find("the game cannot load this record"), std::string::npos);
    }
}

// Each hand-made variant is judged as the serializer's safe reading judges it (the game's
// reader also refuses records the game could not load).
TEST(SaveInterop, VariantsAreJudgedAsTheSerializerJudgesThem) {
    REQUIRE_PEER();
    TempDir dir;
    const SaveData mid = MidGame();
    // Each variant is a change applied to these same bytes, so the variants do not build on each
    // other.
    const Bytes base = SaveFileWriter::Write(mid);
    const std::string path = dir.File("variant.dat");
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        // A crash is no verdict, so there is nothing to compare the reader with.
        if (v.peer == PeerVerdict::Crashes) continue;
        WriteFile(path, v.change(base));
        const ProgramOutput theirs = Peer::Run({"read", "--any-library", path});
        // Whatever the game's reader accepts, the peer must accept too. The second half covers
        // variants that the peer takes and the game refuses.
        const bool peerAccepts = v.accepted || v.peer == PeerVerdict::Accepts;
        EXPECT_EQ(theirs.status == 0, peerAccepts) << theirs.err;
        // A wrong status has been recorded just above; going on needs a record that the peer
        // really printed.
        if (!peerAccepts || theirs.status != 0) continue;
        // ReadRecord is used because it can hand back the record along with a refusal. Variants
        // the game would not load can therefore still be compared with the peer's text, while the
        // refusal must be empty exactly for the accepted ones.
        const SaveRecordReadResult ours = SaveFileReader::ReadRecord(ReadFile(path));
        ASSERT_TRUE(ours) << ours.error;
        EXPECT_EQ(ours.refusal.empty(), v.accepted) << ours.refusal;
        EXPECT_EQ(SaveJson::ToJson(*ours.record), theirs.out);
    }
}

// A game built with its code library under another name writes that name into the file; the
// record still reads. Built for real: the same types compiled as "OtherGame".
TEST(SaveInterop, ReadsAFileFromAGameLibraryOfAnotherName) {
    REQUIRE_PEER();
    TempDir dir;
    const std::string source =
        std::string(std::getenv("FACILITY_SOURCE_DIR")) + "/../shared/tools/nrbf-peer/SaveTypes.cs";
    // The compiler names the assembly after the output file, so OtherGame.dll is what puts the
    // name OtherGame into the save. Both files go into one folder, where the runtime looks for the
    // libraries a program needs.
    const std::string library = dir.File("OtherGame.dll"), program = dir.File("write.exe");
    // These values must equal MidGame(), with which the result is compared below, and the order of
    // the Add calls counts because the files are also compared byte for byte. The three
    // coordinates are exact in binary, so no rounding can come between the C# and the C++
    // literals.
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
    // The library has to be compiled first, since the program refers to it.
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
    // Makes sure that the file really carries the other name; without it the successful read below
    // would prove nothing. The version is the default for a library that declares none.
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
    // Entry 1 holds the Cyrillic and emoji names, so text outside ASCII passes through the tool
    // and the peer.
    const std::string json = GameRecords()[1].json, in = dir.File("in.json"),
                      out = dir.File("out.dat");
    WriteText(in, json);
    const ProgramOutput written = RunProgram(FACILITY_SAVE_TOOL, {"write", in, out});
    ASSERT_EQ(written.status, 0) << written.err;
    // The peer gets both the description and the file, and so judges the tool's output without the
    // tool's own reader.
    const ProgramOutput checked = Peer::Run({"check", in, out});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(RunProgram(FACILITY_SAVE_TOOL, {"check", out}).status, 0);

    // Bytes after the record: the serializer ignores them, and so do show, check and the game
    // (SaveFileTest), each with the same warning.
    WriteFile(out, Cat({ReadFile(out), Bytes(16, 0xab)}));
    // The expected warning is compared whole, so it also shows that nothing else was printed to
    // the error stream.
    const std::string warning =
        "facility-save: warning: " + out + ": 16 byte(s) after the end of the record (ignored)\n";
    const ProgramOutput trailing = RunProgram(FACILITY_SAVE_TOOL, {"check", out});
    EXPECT_EQ(trailing.status, 0);
    EXPECT_EQ(trailing.err, warning);
    const ProgramOutput shown = RunProgram(FACILITY_SAVE_TOOL, {"show", out});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, warning);
    // The warning must stay out of the standard output, which has to equal the peer's even with
    // the extra bytes.
    EXPECT_EQ(shown.out, Peer::Run({"read", out}).out);

    // A record the serializer holds but the game cannot load is written as the peer writes it,
    // and check refuses it with the reason.
    WriteText(in, NullRecords()[4].json);
    ASSERT_EQ(RunProgram(FACILITY_SAVE_TOOL, {"write", in, out}).status, 0);
    EXPECT_EQ(Peer::Run({"check", in, out}).status, 0);
    const ProgramOutput nulls = RunProgram(FACILITY_SAVE_TOOL, {"check", out});
    EXPECT_EQ(nulls.status, 1);
    // The whole message is compared, offset included. A change to what the file holds before this
    // item, in the description or in the writer, moves the offset and needs a new number here.
    EXPECT_EQ(nulls.err, out +
                             ": at offset 0x08cf: item 0 of the list is null (the game cannot "
                             "load this record)\n");

    // So is an item of a kind nobody carries, which the level refuses.
    WriteText(in, R"({"InventoryItems": [{"Name": "generator", "ItemType": "Generator"}]})");
    ASSERT_EQ(RunProgram(FACILITY_SAVE_TOOL, {"write", in, out}).status, 0);
    const ProgramOutput kind = RunProgram(FACILITY_SAVE_TOOL, {"check", out});
    EXPECT_EQ(kind.status, 1);
    // The description gives the kind by name, but the message shows the number 11 with the item's
    // index and name.
    EXPECT_EQ(kind.err, out +
                            ": inventory item 0 (\"generator\") is of kind 11, which cannot be "
                            "carried (the game cannot load this record)\n");

    WriteText(out, "garbage");
    const ProgramOutput garbage = RunProgram(FACILITY_SAVE_TOOL, {"check", out});
    EXPECT_EQ(garbage.status, 1);
    // Position 0 means that the message begins with the path, with no program name before it.
    EXPECT_EQ(garbage.err.find(out + ": at offset 0x0000: "), 0u) << garbage.err;
    // One line break means one line of output, so a damaged file gives a single message and not a
    // series of follow-up errors.
    EXPECT_EQ(std::count(garbage.err.begin(), garbage.err.end(), '\n'), 1);

    // The tool must refuse the "build" part aloud; if it ignored it, the file would silently
    // differ from the one described.
    WriteText(in, R"({"build": {"shareNames": true}})");
    const ProgramOutput build = RunProgram(FACILITY_SAVE_TOOL, {"write", in, out});
    EXPECT_EQ(build.status, 1);
    EXPECT_NE(build.err.find("\"build\" is not supported"), std::string::npos) << build.err;
}

}  // namespace
