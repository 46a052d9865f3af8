// The preferences file is replaced whole: a full disk or a link planted at a temporary name
// leaves the old file as it was, and the log says why.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/testing/Testing.h"
#include "tests/support/FaultyDisk.h"

namespace {

// Reads the file as raw bytes, so texts compare byte for byte; a file that cannot be opened gives
// an empty string.
std::string Text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Preferences, AFullDiskKeepsTheOldFileAndLogsWhy) {
    engine::testing::World world;
    const auto file = world.scratch() / "config" / "prefs.json";
    engine::PlayerPrefs::UseFile(file);
    engine::PlayerPrefs::SetFloat("sensitivity", 0.5f);
    const std::string before = Text(file);
    // Without a first save on disk, the comparisons with this text below would prove nothing.
    ASSERT_NE(before.find("0.5"), std::string::npos) << before;

    // The save must fail both with no room at all and with too little for the whole text.
    for (const size_t room : {size_t{0}, size_t{5}}) {
        SCOPED_TRACE(room);
        // Drops the previous round's error, so the count of one below holds in each round.
        world.log().Clear();
        {
            // The fault ends with this scope, so the later save meets a working disk.
            const faultydisk::FullDisk full("prefs.json.tmp", room);
            engine::PlayerPrefs::SetFloat("sensitivity", 0.75f);
        }
        EXPECT_EQ(Text(file), before);
        const auto errors = world.log().Texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Preferences were not saved, the previous ones stay"),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("No space left on device"), std::string::npos) << errors[0];
    }
    // The values live on in memory, and the next save that fits writes them.
    engine::PlayerPrefs::Save();
    // Choosing the file again checks what was saved, not just the value left in memory.
    engine::PlayerPrefs::UseFile(file);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("sensitivity"), 0.75f);
}

TEST(Preferences, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
    engine::testing::World world;
    const auto file = world.scratch() / "config" / "prefs.json";
    std::filesystem::create_directories(file.parent_path());
    const auto victim = world.scratch() / "victim";
    std::ofstream(victim) << "precious";
    // The link has to exist before the first save; following it would overwrite the victim's text.
    std::filesystem::create_symlink(victim, file.string() + ".tmp");
    engine::PlayerPrefs::UseFile(file);
    engine::PlayerPrefs::SetInt("quality", 2);
    EXPECT_EQ(Text(victim), "precious");
    // Moving the link itself into place would leave the preferences pointing at the victim.
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    engine::PlayerPrefs::UseFile(file);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("quality"), 2);
}

}  // namespace
