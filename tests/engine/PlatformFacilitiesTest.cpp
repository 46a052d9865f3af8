/*
 * Checks the services a game reaches through static calls, namely preferences, folders, language
 * and random numbers, and the timer that calls back from another thread. Tests that touch files
 * work in a scratch or temporary folder, and the one that depends on environment variables
 * restores them afterwards. Much of this state belongs to the whole program, so a test that
 * changes it has to leave it fit for the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SystemTimer.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"

using engine::Application;
using engine::SystemLanguage;

namespace {

TEST(Platform, PreferencesSurviveAReload) {
    engine::testing::World world;
    const auto file = world.scratch() / "config" / "prefs.json";
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("sensitivity", 0.2f), 0.2f);
    engine::PlayerPrefs::SetFloat("sensitivity", 0.35f);
    engine::PlayerPrefs::SetString("name", "Игрок");
    // No explicit save comes before this, so the values set above must already be available when
    // the file is named again.
    engine::PlayerPrefs::UseFile(file);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("sensitivity"), 0.35f);
    EXPECT_EQ(engine::PlayerPrefs::GetString("name"), "Игрок");
    // The stored 0.35 is cut to 0. The default of 7 is for a missing key, not for one of another
    // type.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("sensitivity", 7), 0) << "a float read as int converts";
}

TEST(Platform, DataFolderIsCreatedAndHasNoTrailingSeparator) {
    engine::testing::World world;
    Application::SetDataDirectory(world.scratch() / "deep" / "saves/");
    const std::string path = Application::persistentDataPath();
    EXPECT_NE(path.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Callers append "/name" themselves, so the slash given at the end of the folder above must
    // not survive into the path.
    EXPECT_EQ(path + "/zero1.dat", (world.scratch() / "deep" / "saves" / "zero1.dat").string());
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* variable, const std::string& value) : variable(variable) {
        // Copies the old value, because the pointer from getenv may not survive the setenv below.
        // An empty optional means the variable was not set, which lets the destructor remove it
        // instead of leaving it blank.
        if (const char* old = std::getenv(variable)) previous = old;
        setenv(variable, value.c_str(), 1);
    }
    ~ScopedVariable() { previous ? setenv(variable, previous->c_str(), 1) : unsetenv(variable); }

private:
    // Only the pointer is kept, so the name must outlive this object; the uses here pass literals.
    const char* variable;
    std::optional<std::string> previous;
};

TEST(Platform, TheProgramsNameNamesItsFolders) {
    const engine::testing::ContentFolder home;
    // Both variables are set before the runtime is built. Locals are destroyed in reverse, so the
    // runtime goes first, then the variables are restored, and the folder goes last.
    const ScopedVariable data("XDG_DATA_HOME", (home.root / "data").string());
    const ScopedVariable config("XDG_CONFIG_HOME", (home.root / "config").string());
    engine::Runtime runtime(engine::RuntimeOptions{home.root, {}, "some-game"});
    EXPECT_EQ(Application::name(), "some-game");
    EXPECT_EQ(Application::persistentDataPath(), (home.root / "data" / "some-game").string());
    EXPECT_EQ(Application::configPath(), home.root / "config" / "some-game");
}

TEST(Platform, LanguageComesFromTheLocaleOrTheOverride) {
    struct Case {
        const char* locale;
        SystemLanguage expected;
    };
    // Only the language part counts, in either case: territory, encoding and a modifier such as
    // "@euro" are ignored. "C" and an empty locale give Unknown, while a code that is not
    // recognised gives Other.
    for (const Case& c :
         {Case{"ru_RU.UTF-8", SystemLanguage::Russian}, Case{"ru", SystemLanguage::Russian},
          Case{"en_GB.UTF-8", SystemLanguage::English}, Case{"C", SystemLanguage::Unknown},
          Case{"de_DE@euro", SystemLanguage::German}, Case{"", SystemLanguage::Unknown},
          Case{"RU", SystemLanguage::Russian}, Case{"Ru_ru.utf8", SystemLanguage::Russian},
          Case{"EN", SystemLanguage::English}, Case{"xx", SystemLanguage::Other}})
        EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.expected) << c.locale;
    Application::SetLanguageOverride("ru");
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Russian);
    // Removes the override so that it does not carry over into later tests.
    Application::SetLanguageOverride(std::nullopt);
}

TEST(Platform, RandomRangesIncludeBothFloatEndsAndExcludeTheIntegerTop) {
    // A fixed seed makes the 2000 draws the same on each run, so seeing both 0 and 2 does not
    // depend on luck.
    engine::Random::InitState(7);
    bool sawZero = false, sawTwo = false;
    for (int i = 0; i < 2000; ++i) {
        const int n = engine::Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
        sawZero |= n == 0;
        sawTwo |= n == 2;
        const float f = engine::Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawZero && sawTwo);
    // An empty range returns its lower end, even though the top is normally excluded.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    engine::Random::InitState(42);
    const float first = engine::Random::value();
    engine::Random::InitState(42);
    EXPECT_EQ(engine::Random::value(), first);
}

TEST(Platform, SystemTimerCallsBackOnAWorkerThreadOnceAndCanBeCancelled) {
    std::atomic<int> calls{0};
    std::atomic<bool> otherThread{false};
    const auto mainThread = std::this_thread::get_id();
    // Declared after the atomics its callback refers to, so it is destroyed before them.
    engine::SystemTimer timer;
    timer.Start(10, [&] {
        // Stored before the count is raised, so whoever sees calls at 1 also sees this flag set.
        otherThread = std::this_thread::get_id() != mainThread;
        ++calls;
    });
    // Waits for the callback at most 200 x 5 ms, about a second, and leaves as soon as it has run.
    for (int i = 0; i < 200 && calls == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(otherThread);

    engine::SystemTimer cancelled;
    // The delay is a thousand times the first timer's, so Stop arrives well before it is due and
    // the count stays at 1.
    cancelled.Start(10000, [&] { ++calls; });
    cancelled.Stop();
    EXPECT_EQ(calls, 1);
}

}  // namespace
