/*
 * Exercises saving, reading and moving aside of save files on a real file system, nearly always
 * inside a temporary folder the test makes for itself. The usual path is Write, then some
 * disturbance, then Read, whose record is compared with the one that should have survived.
 * Disturbances include a killed process, a full disk, planted links and FIFOs. Where stray files
 * matter, the folder is listed as well, since a correct save beside a forgotten temporary file is
 * still a failure. Checks that might hang or must be killed run in a forked child, so the test
 * process itself goes on.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "game/persistence/SaveFile.h"
#include "tests/game/persistence/SaveTestSupport.h"
#include "tests/support/FaultyDisk.h"

using namespace savetest;

namespace {

TEST(SaveFile, PathIsTheFolderPlusTheFileName) {
    EXPECT_EQ(SaveFile::PathIn("/data/app"), "/data/app/zero1.dat");
}

TEST(SaveFile, WriteReplacesTheFileAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = SaveFile::PathIn(dir.Path());
    // Nothing is there yet, so the first Write below has to create the file and the second has to
    // replace it.
    EXPECT_FALSE(SaveFile::Exists(path));
    ASSERT_EQ(SaveFile::Write(path, SaveData{}).error, "");
    ASSERT_EQ(SaveFile::Write(path, MidGame()).error, "");
    const SaveReadResult result = SaveFile::Read(path);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(SameRecord(*result.data, MidGame()));
    // The whole folder is listed, so a temporary file left by either Write fails both the name
    // check and the count.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "zero1.dat");
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(SaveFile, FailuresNameThePathAndTheReason) {
    TempDir dir;
    // The parent folder is absent, so the write fails in the file system before the record
    // matters. The message must carry both the folder and the system's reason.
    const std::string missingFolder = dir.File("no-such-folder") + "/zero1.dat";
    const std::string writeError = SaveFile::Write(missingFolder, MidGame()).error;
    EXPECT_NE(writeError.find(dir.File("no-such-folder")), std::string::npos) << writeError;
    EXPECT_NE(writeError.find("No such file"), std::string::npos) << writeError;

    const SaveReadResult missing = SaveFile::Read(dir.File("absent.dat"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error.find(dir.File("absent.dat")), std::string::npos) << missing.error;

    const std::string garbage = dir.File("garbage.dat");
    WriteText(garbage, "not a save");
    const SaveReadResult bad = SaveFile::Read(garbage);
    ASSERT_FALSE(bad);
    // Searching backwards from position 0 can match at index 0 alone, so this demands that the
    // message begins with the path and the offset. The offset is zero because the text is wrong
    // from its start.
    EXPECT_EQ(bad.error.rfind(garbage + ": at offset 0x0000:", 0), 0u) << bad.error;

    const SaveReadResult folder = SaveFile::Read(dir.Path());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error.find("not a regular file"), std::string::npos) << folder.error;
}

TEST(SaveFile, OversizedFilesAreRefusedBeforeReading) {
    TempDir dir;
    const std::string path = dir.File("big.dat");
    WriteText(path, "x");
    // Extends the one-byte file to one byte past the limit without writing the data. Its content
    // is no save either, so an error about the size shows that the size was judged first.
    ASSERT_EQ(::truncate(path.c_str(), SaveFile::kMaxFileSize + 1), 0);
    const SaveReadResult result = SaveFile::Read(path);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("larger than any save"), std::string::npos) << result.error;
}

TEST(SaveFile, MoveAsideNeverOverwritesAnEarlierCopy) {
    TempDir dir;
    const std::string path = SaveFile::PathIn(dir.Path());
    // The rounds expect the suffixes .corrupt, .corrupt.1 and .corrupt.2 in that order.
    for (int i = 0; i < 3; ++i) {
        WriteText(path, "broken " + std::to_string(i));
        const SaveFile::MoveAsideResult moved = SaveFile::MoveAside(path);
        ASSERT_EQ(moved.error, "");
        EXPECT_EQ(moved.movedTo, path + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i)));
        EXPECT_FALSE(SaveFile::Exists(path));
    }
    // Read back after all three moves, so that a later move that overwrote an earlier copy would
    // show here.
    for (int i = 0; i < 3; ++i) {
        const Bytes kept = ReadFile(path + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i)));
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "broken " + std::to_string(i));
    }
    // The last round moved the file away, so there is nothing left to move: the error names the
    // path and movedTo stays empty.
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
    // The two records also differ in length, by one item and thirty quest entries, so a file
    // mixing both would equal neither.
    b.InventoryItems.push_back({"Access card", ItemType::AccessCardLevel2});
    for (int i = 0; i < 30; ++i) b.QuestItems.Add("extra " + std::to_string(i), true);
    // Saved before the first fork, so a child killed before it finishes a single write still
    // leaves a file to read.
    ASSERT_EQ(SaveFile::Write(path, a).error, "");

    // The fixed seed repeats the same delays, 0 to 3000 microseconds, on every run; where in a
    // save the kill lands still depends on scheduling.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 3000);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child alternates b, a, b and so on until it is killed. It leaves through _exit on a
        // failed write, so it never returns into the test framework as a second copy of the test
        // run.
        if (child == 0) {
            for (int i = 0;; ++i)
                if (!SaveFile::Write(path, i % 2 ? a : b).ok()) ::_exit(1);
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        // Waiting for the child also makes sure that it has stopped writing before the file is
        // read.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A failed Write ends the child with exit code 1 and not by a signal, which is how such a
        // failure reaches the parent.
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
    ASSERT_EQ(SaveFile::Write(path, MidGame()).error, "");
    SaveData bad = MidGame();
    // The byte 0xff occurs nowhere in valid UTF-8, so this key cannot be encoded.
    bad.GeneratorItems.Add("Slot\xff", true);
    const std::string error = SaveFile::Write(path, bad).error;
    EXPECT_NE(error.find("a GeneratorItems key is not valid UTF-8"), std::string::npos) << error;
    const SaveReadResult kept = SaveFile::Read(path);
    ASSERT_TRUE(kept) << kept.error;
    EXPECT_TRUE(SameRecord(*kept.data, MidGame()));
}

}  // namespace

namespace {

// Runs `check` in a child process and tells whether it passed within `seconds`; a check that
// blocks is killed, so a hang fails the test instead of stopping it.
bool PassesWithin(int seconds, const std::function<bool()>& check) {
    const pid_t child = ::fork();
    // Test expectations recorded in a child are lost to the parent, so the check answers with a
    // bool that travels as the exit code.
    if (child == 0) ::_exit(check() ? 0 : 1);
    // Polls every 10 milliseconds, so 10 seconds make 1000 polls.
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child still runs. A child that crashed has not
        // exited normally and counts as failed.
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

// A FIFO under the save's name would block an open() for reading until a writer comes.
TEST(SaveFile, WhatIsNotARegularFileIsRefusedWithoutOpeningIt) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("folder"));
    for (const std::string& target : {std::string("fifo"), std::string("folder")}) {
        for (const bool throughALink : {false, true}) {
            SCOPED_TRACE(target + (throughALink ? " through a link" : ""));
            const std::string path = SaveFile::PathIn(dir.Path());
            // Removes a link itself and not its target, so each of the four rounds starts with a
            // free name and the shared targets survive.
            std::filesystem::remove(path);
            if (throughALink)
                std::filesystem::create_symlink(dir.File(target), path);
            else if (target == "fifo")
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            else
                std::filesystem::create_directory(path);
            EXPECT_TRUE(PassesWithin(10, [&] {
                const SaveReadResult read = SaveFile::Read(path);
                const SaveRecordReadResult record = SaveFile::ReadRecord(path);
                return !read && read.error == path + ": not a regular file" && !record &&
                       record.error == path + ": not a regular file";
            }));
        }
    }
}

// A set makes the comparison independent of the order in which the folder is iterated.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Links planted at temporary names are removed, never written through; a leftover of a save a
// crash interrupted goes too.
TEST(SaveFile, ATemporaryNameNeverFollowsOrReusesWhatIsThere) {
    TempDir dir;
    const std::string path = SaveFile::PathIn(dir.Path());
    WriteText(dir.File("victim"), "precious");
    std::filesystem::create_symlink(dir.File("victim"), path + ".tmp");
    std::filesystem::create_symlink(dir.File("victim"), path + ".tmp-AAAAAA");
    WriteText(path + ".tmp-leftover", "half a save");

    ASSERT_EQ(SaveFile::Write(path, MidGame()).error, "");

    const Bytes victim = ReadFile(dir.File("victim"));
    EXPECT_EQ(std::string(victim.begin(), victim.end()), "precious");
    // Asked separately because is_regular_file follows links and would also be true for a link to
    // the victim.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    const SaveReadResult read = SaveFile::Read(path);
    ASSERT_TRUE(read) << read.error;
    EXPECT_TRUE(SameRecord(*read.data, MidGame()));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"victim", "zero1.dat"}));
}

// Before the rename the old save stays whole; after it the new one is in place even when the
// folder cannot be flushed, and the result says which.
TEST(SaveFile, AFailingDiskLeavesTheOldSaveOrTheNewAndSaysWhich) {
    struct Case {
        const char* what;
        // Empty means that no limit is set.
        std::optional<size_t> roomOnDisk;  // the disk fills up after this many bytes
        bool folderSyncFails;
        bool replaced;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"disk full at once", 0, false, false, "cannot write the save (No space left on device)"},
        {"disk full half-way", 40, false, false, "cannot write the save (No space left on device)"},
        {"folder cannot be flushed", std::nullopt, true, true,
         "cannot flush the folder (Input/output error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = SaveFile::PathIn(dir.Path());
        ASSERT_EQ(SaveFile::Write(path, SaveData{}).error, "");
        SaveFile::WriteResult written;
        {
            // Both faults live in this inner scope and are destroyed at its end, before the file
            // is read back.
            std::optional<faultydisk::FullDisk> full;
            std::optional<faultydisk::FolderSyncFails> folder;
            if (c.roomOnDisk) full.emplace("zero1.dat.tmp", *c.roomOnDisk);
            if (c.folderSyncFails) folder.emplace();
            written = SaveFile::Write(path, MidGame());
        }
        EXPECT_EQ(written.replaced, c.replaced);
        EXPECT_NE(written.error.find(c.error), std::string::npos) << written.error;
        const SaveReadResult read = SaveFile::Read(path);
        ASSERT_TRUE(read) << read.error;
        // The old save is an empty record, so it cannot be mistaken for the new one.
        EXPECT_TRUE(SameRecord(*read.data, c.replaced ? MidGame() : SaveData{}));
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"zero1.dat"});
    }
}

}  // namespace
