#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "game/persistence/SaveFile.h"
#include "tests/game/persistence/SaveTestSupport.h"

using namespace savetest;

namespace {

TEST(SaveFile, PathIsTheFolderPlusTheFileName) {
    EXPECT_EQ(SaveFile::PathIn("/data/app"), "/data/app/zero1.dat");
}

TEST(SaveFile, WriteReplacesTheFileAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = SaveFile::PathIn(dir.Path());
    EXPECT_FALSE(SaveFile::Exists(path));
    ASSERT_EQ(SaveFile::Write(path, SaveData{}), "");
    ASSERT_EQ(SaveFile::Write(path, MidGame()), "");
    const SaveReadResult result = SaveFile::Read(path);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(SameRecord(*result.data, MidGame()));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "zero1.dat");
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(SaveFile, FailuresNameThePathAndTheReason) {
    TempDir dir;
    const std::string missingFolder = dir.File("no-such-folder") + "/zero1.dat";
    const std::string writeError = SaveFile::Write(missingFolder, MidGame());
    EXPECT_NE(writeError.find(dir.File("no-such-folder")), std::string::npos) << writeError;
    EXPECT_NE(writeError.find("No such file"), std::string::npos) << writeError;

    const SaveReadResult missing = SaveFile::Read(dir.File("absent.dat"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error.find(dir.File("absent.dat")), std::string::npos) << missing.error;

    const std::string garbage = dir.File("garbage.dat");
    WriteText(garbage, "not a save");
    const SaveReadResult bad = SaveFile::Read(garbage);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error.rfind(garbage + ": at offset 0x0000:", 0), 0u) << bad.error;

    const SaveReadResult folder = SaveFile::Read(dir.Path());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error.find("not a regular file"), std::string::npos) << folder.error;
}

TEST(SaveFile, OversizedFilesAreRefusedBeforeReading) {
    TempDir dir;
    const std::string path = dir.File("big.dat");
    WriteText(path, "x");
    ASSERT_EQ(::truncate(path.c_str(), SaveFile::kMaxFileSize + 1), 0);
    const SaveReadResult result = SaveFile::Read(path);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("larger than any save"), std::string::npos) << result.error;
}

TEST(SaveFile, MoveAsideNeverOverwritesAnEarlierCopy) {
    TempDir dir;
    const std::string path = SaveFile::PathIn(dir.Path());
    for (int i = 0; i < 3; ++i) {
        WriteText(path, "broken " + std::to_string(i));
        const SaveFile::MoveAsideResult moved = SaveFile::MoveAside(path);
        ASSERT_EQ(moved.error, "");
        EXPECT_EQ(moved.movedTo, path + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i)));
        EXPECT_FALSE(SaveFile::Exists(path));
    }
    for (int i = 0; i < 3; ++i) {
        const Bytes kept = ReadFile(path + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i)));
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "broken " + std::to_string(i));
    }
    const SaveFile::MoveAsideResult none = SaveFile::MoveAside(path);
    EXPECT_NE(none.error.find(path), std::string::npos);
    EXPECT_EQ(none.movedTo, "");
}

// A process killed at any moment of a save leaves a readable file: the old record or the new.
TEST(SaveFile, KilledWhileSavingLeavesTheOldSaveOrTheNew) {
    TempDir dir;
    const std::string path = SaveFile::PathIn(dir.Path());
    SaveData a = MidGame();
    SaveData b = MidGame();
    b.InventoryItems.push_back({"Access card", ItemType::AccessCardLevel2});
    for (int i = 0; i < 30; ++i) b.QuestItems.Add("extra " + std::to_string(i), true);
    ASSERT_EQ(SaveFile::Write(path, a), "");

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 3000);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                if (!SaveFile::Write(path, i % 2 ? a : b).empty()) ::_exit(1);
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself";
        const SaveReadResult result = SaveFile::Read(path);
        ASSERT_TRUE(result) << "round " << round << ": " << result.error;
        ASSERT_TRUE(SameRecord(*result.data, a) || SameRecord(*result.data, b)) << round;
    }
}

}  // namespace

namespace {

// A name that is not UTF-8 would make a save no reader accepts; the old save stays instead.
TEST(SaveFile, TextThatCouldNotBeReadBackIsNotSaved) {
    TempDir dir;
    const std::string path = SaveFile::PathIn(dir.Path());
    ASSERT_EQ(SaveFile::Write(path, MidGame()), "");
    SaveData bad = MidGame();
    bad.GeneratorItems.Add("Slot\xff", true);
    const std::string error = SaveFile::Write(path, bad);
    EXPECT_NE(error.find("a GeneratorItems key is not valid UTF-8"), std::string::npos) << error;
    const SaveReadResult kept = SaveFile::Read(path);
    ASSERT_TRUE(kept) << kept.error;
    EXPECT_TRUE(SameRecord(*kept.data, MidGame()));
}

}  // namespace
