// The save controller over a stand-in level: what it gathers, writes, reads back, refuses and
// keeps aside. The real level's side is tested in tests/game/controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "engine/GameObject.h"
#include "engine/testing/Testing.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveFileWriter.h"
#include "game/persistence/SaveLevel.h"
#include "game/persistence/Saves.h"
#include "tests/support/FaultyDisk.h"

namespace {

using engine::GameObject;
using engine::KeyCode;

// Quest items are the objects under "Quest", generator slots those under "Slots", the player
// is "Player"; the level records what it was asked to apply.
class FakeLevel : public SaveLevel {
public:
    // The level that was installed before is kept and put back by the destructor, so a test does
    // not leave a pointer to a dead FakeLevel behind.
    explicit FakeLevel(engine::testing::World& world) : world(world) {
        previous = SaveLevel::Install(this);
    }
    ~FakeLevel() override { SaveLevel::Install(previous); }

    // An empty optional means there is no inventory to read, which is different from an inventory
    // that holds nothing.
    std::optional<std::vector<InventoryItemObject>> GetConvertedItemsList() const override {
        return held;
    }
    // An item that was picked up is inactive, so leaving it out is how the save shows that it was
    // taken.
    std::vector<GameObject*> ActiveQuestItems() const override {
        std::vector<GameObject*> found;
        for (GameObject* item : Children("Quest"))
            if (item->activeInHierarchy()) found.push_back(item);
        return found;
    }
    // Inactive slots are returned too, because the save stores for each slot whether it is filled.
    std::vector<GameObject*> GeneratorSlots() const override { return Children("Slots"); }
    GameObject* InventoryOwner() const override { return world.Find("Player"); }
    GameObject* Player() const override { return world.Find("Player"); }
    // Only the height is checked, and a comparison with NaN is false, so NaN and infinite
    // positions largely pass here. Turning those down is left to the controller.
    std::string CannotStandAt(const glm::vec3& position) const override {
        return position.y < killHeight ? "below the floor" : "";
    }
    std::string CannotSave() const override { return cannotSave; }
    // Stands for a record that is well formed but that the level cannot rebuild: one Generator
    // item is enough to refuse the whole record.
    std::string CannotLoad(const SaveData& record) const override {
        for (const InventoryItemObject& item : record.InventoryItems)
            if (item.ItemType == ItemType::Generator)
                return "item \"" + item.Name + "\" has no icon";
        return "";
    }
    // Keeps a copy of each record instead of applying it, so tests can check both how often it was
    // called and with what.
    void LoadInventory(const SaveData& record) override { applied.push_back(record); }
    void RecalculatingCheckList() override { ++recalculations; }
    void Tell(const std::string& key) override { told.push_back(key); }

    // Starts as an empty inventory, so that saving works unless a test sets this to nullopt.
    std::optional<std::vector<InventoryItemObject>> held = std::vector<InventoryItemObject>{};
    std::vector<SaveData> applied;
    int recalculations = 0;
    float killHeight = -100.0f;
    std::string cannotSave;
    std::vector<std::string> told;

private:
    // Finds the parent even when it is inactive and gives an empty list when the scene has none,
    // so scenes without quest items or slots work as well.
    std::vector<GameObject*> Children(std::string_view parent) const {
        std::vector<GameObject*> found;
        GameObject* root = world.FindIncludingInactive(parent);
        if (!root) return found;
        for (engine::Transform* child : root->transform().Children())
            found.push_back(&child->gameObject());
        return found;
    }

    engine::testing::World& world;
    SaveLevel* previous = nullptr;
};

// Five quest items of which `taken` are picked up (inactive), four slots of which `filled`
// are active.
std::string LevelScene(int taken, int filled, bool withSaves = true) {
    // Names count from 1 and the first ones change state: LevelScene(2, 1) makes Q1 and Q2
    // inactive, Q3 to Q5 active, S1 active and S2 to S4 inactive.
    std::string quest, slots;
    for (int i = 1; i <= 5; ++i)
        quest += std::string(i > 1 ? "," : "") + R"({"name": "Q)" + std::to_string(i) +
                 R"(", "active": )" + (i <= taken ? "false" : "true") + "}";
    for (int i = 1; i <= 4; ++i)
        slots += std::string(i > 1 ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                 R"(", "active": )" + (i <= filled ? "true" : "false") + "}";
    return std::string(R"({"objects": [)") +
           (withSaves ? R"({"name": "SaveController", "components": [{"type": "Saves"}]},)" : "") +
           R"({"name": "Player", "position": [1, 2, 3]},
              {"name": "Quest", "children": [)" +
           quest + R"(]}, {"name": "Slots", "children": [)" + slots + "]}]}";
}

// A missing file reads as no bytes. A comparison with an empty result therefore does not show that
// the file exists.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read right after it.
    std::ofstream(path, std::ios::binary) << bytes;
}

class SavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadScene(LevelScene(0, 0)));
        // The frame has to run before a test uses saves(), which dereferences Instanse without a
        // check; the assertion below stops the test if no controller has registered.
        world.Step();
        ASSERT_TRUE(Saves::Instanse);
    }
    Saves& saves() { return *Saves::Instanse; }
    GameObject& player() { return *world.Find("Player"); }
    std::string path() const { return Saves::SaveFilePath(); }

    engine::testing::World world;
    // Declared after the world, since it keeps a reference to it: the level is built after the
    // world and destroyed before it.
    FakeLevel level{world};
};

TEST_F(SavesTest, FirstLaunchStartsANewGameWithoutWritingAFile) {
    player().transform().SetPosition({4, 5, 6});
    // A leftover item in the live record shows that a new game replaces the record and does not
    // just add to it.
    saves().saveData.InventoryItems.push_back({"stale", ItemType::Belt});
    saves().Load();

    const SaveData& record = saves().saveData;
    EXPECT_TRUE(record.isMessageAudio);
    EXPECT_TRUE(record.isFirstStart);
    EXPECT_TRUE(record.IsNeedMessageGenerator);
    EXPECT_TRUE(record.IsNeedMessageDoor);
    EXPECT_TRUE(record.InventoryItems.empty());
    EXPECT_TRUE(record.QuestItems.empty());
    // The starting position comes from where the player stands in the scene, not from a default in
    // the record.
    EXPECT_EQ(record.positions, (SavePosition{4, 5, 6}));
    EXPECT_EQ(level.recalculations, 1);
    EXPECT_TRUE(level.applied.empty());
    // Loading alone creates no file; a save is first written when the game is saved.
    EXPECT_FALSE(SaveFile::Exists(path()));
    EXPECT_FALSE(world.log().Contains("load"));
}

TEST_F(SavesTest, SaveRecordsWhatIsLeftInTheLevelAndLoadRestoresIt) {
    ASSERT_TRUE(world.LoadScene(LevelScene(2, 1)));
    world.Step();
    saves().Load();
    saves().saveData.isMessageAudio = false;
    // Two equal items with a non-ASCII name check that the inventory keeps duplicates, unlike the
    // maps, and that the text survives being written and read.
    level.held = std::vector<InventoryItemObject>{{"Шестерня", ItemType::SmallGear},
                                                  {"Шестерня", ItemType::SmallGear}};
    player().transform().SetPosition({7.5f, 0.25f, -3});
    saves().Save();
    EXPECT_TRUE(world.log().Contains("saved"));

    // The file is read without the controller, so a mistake in saving cannot be hidden by a
    // matching one in loading.
    const SaveReadResult onDisk = SaveFile::Read(path());
    ASSERT_TRUE(onDisk) << onDisk.error;
    const SaveData& saved = *onDisk.data;
    EXPECT_EQ(saved.InventoryItems, *level.held);
    // Copying the entries into a vector makes their order part of the comparison. Q1 and Q2 were
    // picked up and are absent, not stored as false.
    std::vector<std::pair<std::string, bool>> quest(saved.QuestItems.begin(),
                                                    saved.QuestItems.end());
    EXPECT_EQ(quest, (std::vector<std::pair<std::string, bool>>{
                         {"Q3", true}, {"Q4", true}, {"Q5", true}}));
    std::vector<std::pair<std::string, bool>> slots(saved.GeneratorItems.begin(),
                                                    saved.GeneratorItems.end());
    // Slots are stored filled or not, so all four appear and only S1 is true.
    EXPECT_EQ(slots, (std::vector<std::pair<std::string, bool>>{
                         {"S1", true}, {"S2", false}, {"S3", false}, {"S4", false}}));
    EXPECT_EQ(saved.positions, (SavePosition{7.5f, 0.25f, -3}));
    EXPECT_FALSE(saved.isMessageAudio);
    EXPECT_TRUE(saved.IsNeedMessageDoor);

    // A fresh scene: the record comes back from the file, is applied, and moves the player.
    ASSERT_TRUE(world.LoadScene(LevelScene(0, 0)));
    world.Step();
    // The live record is cleared first, so the values compared below can only have come from the
    // file.
    saves().saveData = SaveData{};
    saves().Load();
    EXPECT_EQ(saves().saveData, saved);
    ASSERT_EQ(level.applied.size(), 1u);
    EXPECT_EQ(level.applied[0], saved);
    EXPECT_EQ(player().transform().position(), glm::vec3(7.5f, 0.25f, -3));
    EXPECT_TRUE(world.log().Contains("load"));
}

TEST_F(SavesTest, SpaceSavesAndRReturnsToTheLiveRecordWithoutReadingTheFile) {
    player().transform().SetPosition({1, 0, 1});
    world.input().Tap(KeyCode::Space);
    world.Step();
    ASSERT_TRUE(SaveFile::Exists(path()));
    EXPECT_EQ(SaveFile::Read(path()).data->positions, (SavePosition{1, 0, 1}));

    // The live record now has a position that was never saved, and the file is then removed. If R
    // reads the file, the player cannot end up at 9, 8, 7.
    saves().PostPositon({9, 8, 7});
    std::filesystem::remove(path());
    player().transform().SetPosition({0, 0, 0});
    world.input().Tap(KeyCode::R);
    world.Step();
    EXPECT_EQ(player().transform().position(), glm::vec3(9, 8, 7));
    EXPECT_FALSE(SaveFile::Exists(path()));

    // The first step sees the key go down and moves the player. The position is then reset, and
    // three more frames with the key held must leave it at the origin.
    world.input().Hold(KeyCode::R);  // held: only the frame it went down moves the player
    world.Step();
    player().transform().SetPosition({0, 0, 0});
    world.Step(3);
    EXPECT_EQ(player().transform().position(), glm::vec3(0, 0, 0));
}

// The menu, or the scene after the ending: Space there must not replace the player's game
// with an empty level.
TEST_F(SavesTest, WithoutALevelToReadNothingIsWrittenAndTheFileStaysAsItWas) {
    // A normal save comes first, so there is a file whose bytes can be compared after the refused
    // attempts.
    saves().Save();
    const auto before = FileBytes(path());
    level.cannotSave = "no Inventory in the scene";
    level.held = std::nullopt;
    saves().saveData.isFirstStart = false;
    world.log().Clear();
    world.input().Tap(KeyCode::Space);
    world.Step();
    saves().Save();
    EXPECT_EQ(FileBytes(path()), before);
    EXPECT_FALSE(world.log().Contains("saved"));
    const auto warnings = world.log().Texts(engine::LogLevel::Warning);
    // Two attempts were made, one with Space and one by a direct call, and each has to give its
    // own warning.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0],
              "Saves: the game was not saved, there is no level here (no Inventory in the "
              "scene); the save file stays as it was");
}

// A position the player cannot stand at would end in a death, a reload and the same death.
TEST_F(SavesTest, ASavedPositionOutsideTheLevelIsNotAppliedAndTheRestIsKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first three are not finite, each in another coordinate. The last is finite but lies
    // below the fake level's kill height of -100.
    for (const SavePosition outside : {SavePosition{nan, 1, 1}, SavePosition{1, inf, 1},
                                       SavePosition{1, 1, -inf}, SavePosition{0, -150, 0}}) {
        SCOPED_TRACE(::testing::Message() << outside.x << " " << outside.y << " " << outside.z);
        SaveData record;
        record.InventoryItems = {{"Belt", ItemType::Belt}};
        // A new game sets this flag to true, so finding it false after the load shows that the
        // rest of the record was used.
        record.isMessageAudio = false;
        record.positions = outside;
        ASSERT_EQ(SaveFile::Write(path(), record).error, "");
        player().transform().SetPosition({1, 2, 3});
        level.applied.clear();
        world.log().Clear();
        saves().Load();
        EXPECT_EQ(player().transform().position(), glm::vec3(1, 2, 3));
        // The live record takes the player's own position in place of the bad one; otherwise
        // pressing R would still send the player there.
        EXPECT_EQ(saves().saveData.positions, (SavePosition{1, 2, 3})) << "R returns to the start";
        ASSERT_EQ(level.applied.size(), 1u);
        EXPECT_EQ(level.applied[0].InventoryItems, record.InventoryItems);
        EXPECT_FALSE(saves().saveData.isMessageAudio);
        EXPECT_TRUE(world.log().Contains("load"));
        const auto warnings = world.log().Texts(engine::LogLevel::Warning);
        // A bad position is a warning and not an error, because the save as a whole is still
        // loaded.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(path() + ": the saved position is not used"), std::string::npos)
            << warnings[0];
    }
}

TEST_F(SavesTest, DeleteAndRestartRemoveTheFileAndKeepTheLiveRecord) {
    saves().Save();
    saves().saveData.isFirstStart = true;
    world.log().Clear();
    // Restart deletes the file and logs it. The direct call after it finds nothing to delete,
    // which gives the second log line.
    saves().Restart();
    EXPECT_FALSE(SaveFile::Exists(path()));
    saves().DeleteSaveFile();
    EXPECT_EQ(world.log().Texts(), (std::vector<std::string>{"file deleted", "file doesnt exist"}));
    EXPECT_TRUE(saves().saveData.isFirstStart);

    // The next game scene then starts over.
    saves().saveData.isMessageAudio = false;
    // With the file gone this load starts a new game, so the flag that was just cleared comes back
    // as true.
    saves().Load();
    EXPECT_TRUE(saves().saveData.isMessageAudio);
}

// Unreadable saves: logged with the path and the reason, kept beside byte for byte, and a new
// game starts; nothing of the bad record reaches the level.
TEST_F(SavesTest, AnUnreadableSaveIsKeptAsideAndANewGameStarts) {
    // Each case makes its file contents when it runs. An empty reason is found in any message, so
    // such a case checks only that one error with the path was logged.
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* reason;  // part of the logged error
    };
    const std::vector<Case> cases = {
        {"empty file", [] { return std::string(); }, ""},
        {"not a save", [] { return std::string("hello, world\n"); }, ""},
        {"cut short",
         [] {
             // A valid save cut in half begins correctly, so the reader fails partway through and
             // not at the first byte.
             const auto full = SaveFileWriter::Write(SaveData{});
             return std::string(full.begin(), full.begin() + full.size() / 2);
         },
         ""},
        {"an item the level cannot rebuild",
         [] {
             // The file itself reads without trouble; it is the level that refuses the item. It
             // must be set aside just like a damaged file.
             SaveData data;
             data.InventoryItems.push_back({"Генератор", ItemType::Generator});
             const auto bytes = SaveFileWriter::Write(data);
             return std::string(bytes.begin(), bytes.end());
         },
         "has no icon"},
        {"a null the serializer reads but the game cannot hold",
         [] {
             // SaveRecord can hold a missing item where SaveData cannot, which makes it possible
             // to write a null into the list.
             SaveRecord record;
             record.InventoryItems->push_back(std::nullopt);
             const auto bytes = SaveFileWriter::Write(record);
             return std::string(bytes.begin(), bytes.end());
         },
         "item 0 of the list is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy kept by the case before must go, or its name would be taken and this save would
        // be set aside under another name than the one checked below.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(path()).parent_path()))
            std::filesystem::remove(entry.path());
        const std::string bytes = c.bytes();
        WriteBytes(path(), bytes);
        world.log().Clear();
        level.applied.clear();
        saves().saveData = SaveData{};
        player().transform().SetPosition({2, 0, 2});

        saves().Load();

        const auto errors = world.log().Texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_FALSE(SaveFile::Exists(path()));
        // The copy is compared byte for byte with what was written, so it may not be repaired or
        // encoded again on the way.
        EXPECT_EQ(FileBytes(path() + ".corrupt"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_TRUE(saves().saveData.isMessageAudio);
        EXPECT_EQ(saves().saveData.positions, (SavePosition{2, 0, 2}));
        // The level must not see any of the refused record, not even for the file that could be
        // read in full.
        EXPECT_TRUE(level.applied.empty());
        EXPECT_FALSE(world.log().Contains("load"));
        EXPECT_EQ(level.told, std::vector<std::string>{"SaveSetAside"}) << "told on screen";
        // The fake level lives through the whole loop, so its messages are cleared to let the next
        // case expect exactly one.
        level.told.clear();

        // The first save of the new game leaves the kept copy alone.
        saves().Save();
        EXPECT_TRUE(SaveFile::Read(path()));
        EXPECT_EQ(FileBytes(path() + ".corrupt"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
}

// The serializer ignores bytes after the record, so the game loads such a file too, and says so.
TEST_F(SavesTest, BytesAfterTheRecordAreIgnoredWithAWarning) {
    SaveData data;
    data.InventoryItems.push_back({"Belt", ItemType::Belt});
    data.positions = {3, 0, 3};
    std::vector<uint8_t> bytes = SaveFileWriter::Write(data);
    // Sixteen bytes follow a complete record, and the warning below has to name that same number.
    bytes.insert(bytes.end(), 16, 0xab);
    WriteBytes(path(), std::string(bytes.begin(), bytes.end()));

    saves().Load();

    EXPECT_EQ(saves().saveData, data);
    EXPECT_EQ(level.applied.size(), 1u);
    EXPECT_TRUE(world.log().Contains("load"));
    EXPECT_TRUE(world.log().Texts(engine::LogLevel::Error).empty());
    EXPECT_EQ(world.log().Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"Saves: " + path() +
                                       ": 16 byte(s) after the end of the record, ignored"});
    // The file stays in its place, since this load counts as a success and nothing is set aside.
    EXPECT_TRUE(SaveFile::Exists(path()));
}

TEST_F(SavesTest, ASaveThatCannotBeWrittenLeavesThePreviousOne) {
    saves().saveData.isMessageAudio = true;
    saves().Save();
    const auto before = FileBytes(path());
    world.log().Clear();
    // The flag differs from the one in the first save, so if the second save did reach the file
    // its bytes could not equal `before`.
    saves().saveData.isMessageAudio = false;
    {
        // The fault is tied to the temporary file's name and to this block, so it hits the second
        // save but not the reads after it. It strikes before the new file could take the place of
        // the old one.
        const faultydisk::FullDisk full("zero1.dat.tmp", 10);
        saves().Save();
    }
    EXPECT_FALSE(world.log().Contains("saved"));
    const auto errors = world.log().Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not saved, the previous save stays"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(path()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("No space left"), std::string::npos) << errors[0];
    EXPECT_EQ(FileBytes(path()), before);
    EXPECT_EQ(level.told, std::vector<std::string>{"SaveFailed"});
}

// The rename worked, so the new save is what the next load reads: the game says it saved, and
// warns that the folder could not be flushed.
TEST_F(SavesTest, AFolderThatCannotBeFlushedAfterTheRenameStillCountsAsSaved) {
    saves().saveData.isMessageAudio = true;
    saves().Save();
    world.log().Clear();
    saves().saveData.isMessageAudio = false;
    {
        // The fault lasts for this block only, so the file is read back below without it.
        const faultydisk::FolderSyncFails fails;
        saves().Save();
    }
    EXPECT_TRUE(world.log().Contains("saved"));
    EXPECT_TRUE(world.log().Texts(engine::LogLevel::Error).empty());
    const auto warnings = world.log().Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("the game was saved, but a power cut could still undo it"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("cannot flush the folder"), std::string::npos) << warnings[0];
    // The first save stored true, so reading false shows that the second one did replace it.
    EXPECT_FALSE(SaveFile::Read(path()).data->isMessageAudio);
    // The folder warning goes to the log only; the player is told nothing, because the game was
    // saved.
    EXPECT_TRUE(level.told.empty());
}

// An unreadable save that cannot be renamed aside (every name for a copy is taken) is still the
// only copy of that game: the new game neither saves over it nor deletes it, and says so.
TEST_F(SavesTest, AnUnreadableSaveThatCannotBeSetAsideIsNeverWrittenOver) {
    WriteBytes(path(), "an unreadable save");
    WriteBytes(path() + ".corrupt", "older");
    // Together with the plain .corrupt name this takes 1000 names, up to .corrupt.999, which
    // leaves none for the copy.
    for (int n = 1; n < 1000; ++n) WriteBytes(path() + ".corrupt." + std::to_string(n), "older");
    const auto bytes = FileBytes(path());
    world.log().Clear();

    saves().Load();
    EXPECT_TRUE(saves().saveData.isMessageAudio);
    const auto loadErrors = world.log().Texts(engine::LogLevel::Error);
    ASSERT_FALSE(loadErrors.empty());
    // Only the last error is checked, as the load may log others before it about why the file
    // could not be read or moved.
    EXPECT_NE(loadErrors.back().find("is not written over; this game is kept in memory only"),
              std::string::npos)
        << loadErrors.back();
    EXPECT_EQ(level.told, std::vector<std::string>{"SaveNotKept"});

    world.log().Clear();
    // Saving and deleting are both tried, because either one would destroy the only copy. The
    // bytes must be the same after the two calls.
    saves().Save();
    saves().DeleteSaveFile();
    EXPECT_EQ(FileBytes(path()), bytes);
    EXPECT_FALSE(world.log().Contains("saved"));
    EXPECT_FALSE(world.log().Contains("file deleted"));
    const auto errors = world.log().Texts(engine::LogLevel::Error);
    // Between them the two calls log one error. The list of messages was not cleared, so its first
    // entry comes from the load and only the second from these calls.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path() + " holds an unreadable save that could not be set aside"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(level.told, (std::vector<std::string>{"SaveNotKept", "SaveNotKept"}));

    // Once a name for the copy is free, the next load sets the save aside and saving resumes.
    std::filesystem::remove(path() + ".corrupt.999");
    // The file is tried again on each load. Number 999 is now the single free name, so the copy
    // has to land there, and saving is allowed again after that.
    saves().Load();
    EXPECT_EQ(FileBytes(path() + ".corrupt.999"), bytes);
    world.log().Clear();
    saves().Save();
    EXPECT_TRUE(world.log().Contains("saved"));
    EXPECT_TRUE(SaveFile::Read(path()));
}

TEST_F(SavesTest, DuplicateNamesKeepTheFirstEntryAndAreReported) {
    // This scene has no controller of its own; the one from SetUp is still there and does the
    // saving. The two slots differ in state, so the stored value shows which of them was kept.
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Player"},
        {"name": "Quest", "children": [{"name": "Cell"}, {"name": "Cell"}]},
        {"name": "Slots", "children": [{"name": "Slot", "active": true},
                                       {"name": "Slot", "active": false}]}]})"));
    world.Step();
    saves().Save();
    const SaveData saved = *SaveFile::Read(path()).data;
    EXPECT_EQ(saved.QuestItems.size(), 1u);
    ASSERT_EQ(saved.GeneratorItems.size(), 1u);
    EXPECT_TRUE(saved.GeneratorItems.at("Slot"));
    // One warning is for the second Cell and one for the second Slot.
    EXPECT_EQ(world.log().Texts(engine::LogLevel::Warning).size(), 2u);
}

// The controller's object outlives the game scene; a second controller brought by a reloaded
// scene neither takes over nor answers the testing keys, so it cannot save its stale record.
TEST_F(SavesTest, TheFirstControllerSurvivesLoadsAndALaterOneStaysQuiet) {
    // The address is kept to show later that Instanse is still the same object and not an equal
    // new one.
    Saves* const first = Saves::Instanse.get();
    first->saveData.isMessageAudio = true;
    ASSERT_TRUE(world.LoadScene(LevelScene(0, 0), "Again"));
    world.Step();
    EXPECT_EQ(Saves::Instanse.get(), first);
    EXPECT_EQ(world.runtime().persistentScene().Roots().size(), 1u);
    const auto all = engine::FindObjectsOfType<Saves>();
    // Both controllers exist at this point, so the silence of the second one is its own behaviour
    // and not a sign that it was never created.
    ASSERT_EQ(all.size(), 2u);

    world.input().Tap(KeyCode::Space);
    world.Step();
    // The whole log is compared, so a second controller that also answered Space would show up as
    // another line.
    EXPECT_EQ(world.log().Texts(), (std::vector<std::string>{"saved"}));
    // The flag was set on the first controller only, so it shows whose record was written.
    EXPECT_TRUE(SaveFile::Read(path()).data->isMessageAudio);
}

}  // namespace
