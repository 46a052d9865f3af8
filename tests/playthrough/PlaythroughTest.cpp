// The whole game, played by the real program from a new game to the ending with scripted touches
// only, as on a phone: menu, the opening, pick-ups with the Use button, doors, the crane, a death
// and the reload, the ladders, the generator, the cut-scene, the menu.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

struct GameRun {
    int status = -1;
    std::string output;
};

GameRun RunGame(const std::string& arguments, const std::string& environment = "") {
    GameRun run;
    const std::string command = (environment.empty() ? "" : environment + " ") +
                                std::string(FACILITY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    run.status = pclose(pipe);
    return run;
}

// Where the game printed this info line ("info: " and the text, on a line of its own).
size_t LineAt(const std::string& output, const std::string& text, size_t from = 0) {
    const std::string line = "info: " + text;
    size_t at = from;
    while ((at = output.find(line, at)) != std::string::npos) {
        const bool starts = at == 0 || output[at - 1] == '\n';
        const bool ends = at + line.size() == output.size() || output[at + line.size()] == '\n';
        if (starts && ends) return at;
        at += line.size();
    }
    return std::string::npos;
}

TEST(Playthrough, ByTouchFromANewGameToTheEndingAndBackToTheMenu) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("facility-playthrough-" + std::to_string(std::random_device{}()));
    const GameRun run = RunGame("--headless --lang en --ad-delay 0 --data-dir " + data.string() +
                                " --script " PLAYTHROUGH_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.output;
    // The zone's save, the generator's, a death and the reload, the repair's cut-scene after
    // another save, and the ending's delete.
    size_t at = 0;
    for (const char* line : {"0", "saved", "saved", "deades", "load", "saved",
                             "Get final scene animate", "file deleted"}) {
        at = LineAt(run.output, line, at);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in order\n" << run.output;
        at += 1;
    }
    EXPECT_NE(run.output.find("active scene \"Menu\""), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(data / "zero1.dat"));
    std::filesystem::remove_all(data);
}

TEST(Playthrough, ANewGameOpensWithTheAlarmSavesInTheZoneTakesALadderAndStartsOver) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("facility-story-" + std::to_string(std::random_device{}()));
    const GameRun run =
        RunGame("--headless --lang en --data-dir " + data.string() + " --script " STORY_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.output;

    // The language ID, the player entering the opening zone, its save, the restart's delete,
    // and the new game's language ID again.
    size_t at = 0;
    for (const char* line : {"0", "Player", "saved", "file deleted", "0"}) {
        at = LineAt(run.output, line, at);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in order\n" << run.output;
        at += 1;
    }
    EXPECT_FALSE(std::filesystem::exists(data / "zero1.dat"));
    std::filesystem::remove_all(data);
}

TEST(Playthrough, AnEnemyHearsSeesChasesAndStrikesThenGoesBlindAndPatrolsAgain) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("facility-enemy-" + std::to_string(std::random_device{}()));
    const GameRun run = RunGame("--headless --seed 3 --lang en --data-dir " + data.string() +
                                " --script " ENEMY_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.output;
    size_t at = 0;
    for (const char* line :
         {"EnemyAI EnemyPatrol: Pause -> Seek", "EnemyAI EnemyPatrol: Patrol -> Chase",
          "EnemyAI EnemyPatrol: Chase -> Attack", "EnemyAI player health: 75",
          "EnemyAI player health: 0", "EnemyAI player health: 100",
          "EnemyAI EnemyPatrol: Attack -> Blind", "EnemyAI EnemyPatrol: Blind -> Patrol"}) {
        at = LineAt(run.output, line, at);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in order\n" << run.output;
        at += 1;
    }
}

// The story monster's claws are the only way the level kills: two swipes empty the kit's
// Health, the death fires once, and the reloaded scene goes on from the save made in the opening
// zone (the script checks that a card picked up after it is back).
TEST(Playthrough, TheStoryMonsterKillsThePlayerAndTheGameGoesOnFromTheSave) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("facility-monster-" + std::to_string(std::random_device{}()));
    const GameRun run = RunGame("--headless --lang en --no-ads --data-dir " + data.string() +
                                " --script " MONSTER_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.output;
    size_t at = 0;
    for (const char* line : {"saved", "deades", "load"}) {
        at = LineAt(run.output, line, at);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in order\n" << run.output;
        at += 1;
    }
    EXPECT_EQ(LineAt(run.output, "deades", LineAt(run.output, "deades") + 1), std::string::npos)
        << "one death, one die event\n"
        << run.output;
    std::filesystem::remove_all(data);
}

// The decoy the ladders switch on holds only while the player stays crouched (the script
// checks it is there, then gone once he stands).
TEST(Playthrough, TheDecoyStaysWhileThePlayerCrouchesAndGoesWhenHeStands) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("facility-decoy-" + std::to_string(std::random_device{}()));
    const GameRun run = RunGame("--headless --lang en --no-ads --data-dir " + data.string() +
                                " --script " DECOY_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(LineAt(run.output, "deades"), std::string::npos) << run.output;
    std::filesystem::remove_all(data);
}

// Home from the pause menu after the generator's save, then Play: the game goes on from the save
// (the script checks what is restored), and the generator's next use saves over it. Ads answer
// at once, so the interstitial on the way home always shows and is closed, however slow the run.
TEST(Playthrough, ContinuesASavedGameFromTheMenu) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("facility-continue-" + std::to_string(std::random_device{}()));
    const GameRun run = RunGame("--headless --ad-delay 0 --data-dir " + data.string() +
                                " --script " CONTINUE_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.output;
    const size_t loaded = LineAt(run.output, "load");
    EXPECT_NE(loaded, std::string::npos) << run.output;
    EXPECT_NE(LineAt(run.output, "saved", loaded == std::string::npos ? 0 : loaded),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(data / "zero1.dat"));
    std::filesystem::remove_all(data);
}

size_t CountLines(const std::string& output, const std::string& line) {
    size_t count = 0;
    for (size_t at = LineAt(output, line); at != std::string::npos;
         at = LineAt(output, line, at + line.size()))
        ++count;
    return count;
}

TEST(Playthrough, ADeathShowsTheRewardedAdOnceThenTheReloadedGame) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("facility-death-" + std::to_string(std::random_device{}()));
    const GameRun run =
        RunGame("--headless --ad-delay 0 --data-dir " + data.string() + " --script " DEATH_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountLines(run.output, "requestreward"), 1u) << run.output;
    EXPECT_EQ(CountLines(run.output, "Showing the rewarded ad test-rewarded"), 1u) << run.output;
    EXPECT_EQ(CountLines(run.output, "Start Adscript"), 2u)
        << "a fresh controller after the reload";
    std::filesystem::remove_all(data);
}

// Random touches, drags and keys on the game for 20,000 frames from a fixed seed: it survives
// them all (the pause menu, the inventory, doors, ladders, a death, the menu and back) and logs
// no error.
TEST(Playthrough, AMonkeyOnTheGameFor20000FramesCrashesNothingAndLogsNoError) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("facility-monkey-" + std::to_string(std::random_device{}()));
    // Its taps change the pause menu's settings: its own preferences, not the other runs'.
    const GameRun run = RunGame("--headless --lang en --ad-delay 0 --data-dir " + data.string() +
                                    " --script " MONKEY_SCRIPT,
                                "XDG_CONFIG_HOME=" + (data / "config").string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("error: ", 0), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\nerror: "), std::string::npos) << run.output;
    const size_t stepped = run.output.find("Stepped ");
    ASSERT_NE(stepped, std::string::npos) << run.output;
    int frames = 0;
    EXPECT_EQ(std::sscanf(run.output.c_str() + stepped, "Stepped %d", &frames), 1);
    EXPECT_GE(frames, 20000);
    std::filesystem::remove_all(data);
}

// Language codes in any case; a code the game does not know is said once, not passed over.
TEST(Playthrough, AnUnknownLanguageCodeIsReportedOnceAndCaseDoesNotMatter) {
    const std::string warning = "is not a language code the game knows";
    for (const char* code : {"xx", "RU", "ru", "En"}) {
        SCOPED_TRACE(code);
        const GameRun run = RunGame(std::string("--headless --frames 3 --lang ") + code);
        EXPECT_EQ(run.status, 0) << run.output;
        const size_t first = run.output.find(warning);
        if (std::string(code) == "xx") {
            ASSERT_NE(first, std::string::npos) << run.output;
            EXPECT_EQ(run.output.find(warning, first + 1), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(first, std::string::npos) << run.output;
        }
    }
}

}  // namespace
