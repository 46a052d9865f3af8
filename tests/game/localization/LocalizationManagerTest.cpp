/*
 * Checks how LocalizationManager loads its tables, picks one ID from the device language and
 * answers keys, and how text labels use it. The fixture writes small tables to a content folder,
 * sets the language override and loads a scene; the tests then ask the manager through its static
 * Instance. The override has to come before the scene. Two tests use the repository's own tables
 * instead, to check that the keys are complete and the same in both languages.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizationManager.h"

using engine::testing::World;

namespace {

// Twice has two values to show which one wins, and Only0 is missing from the Russian table to show
// that a lookup does not borrow from another language.
const char* kEnglish = R"(<Language ID="0" LANG="English">
  <t key="Hello">Hello</t>
  <t key="Only0">English only</t>
  <t key="Twice">first</t>
  <t key="Twice">second</t>
</Language>)";
const char* kRussian = R"(<Language ID="1" LANG="Русский"><t key="Hello">Привет</t></Language>)";
// Has ID 0 like the first English table, but a different label. Tables belong together by ID, not
// by LANG.
const char* kEnglishMore = R"(<Language ID="0" LANG="English, more">
  <t key="Hello">Hello again</t>
  <t key="Later">from the second table</t>
</Language>)";
// The third line has an entry without a key, and the root element is never closed. The entry Lost
// comes before the fault, so a table kept in part would show itself by answering that key.
const char* kBroken = "<Language ID=\"0\" LANG=\"broken\">\n<t key=\"Lost\">x</t>\n<t>y</t>";

// The argument goes into the JSON array as it is, so it must be a comma-separated list with the
// quotes included.
std::string ManagerScene(const std::string& files) {
    return R"({"objects": [{"name": "Localization", "components": [
        {"type": "LocalizationManager", "languageFiles": [)" +
           files + "]}]}]}";
}

struct Tables : ::testing::Test {
    void SetUp() override {
        content.Write("lang/en.xml", kEnglish)
            .Write("lang/ru.xml", kRussian)
            .Write("lang/en2.xml", kEnglishMore)
            .Write("lang/broken.xml", kBroken);
    }
    // Loads the manager in a world whose device language is `language`.
    LocalizationManager& Load(World& world, const char* language, const std::string& files) {
        // The override must be set before the scene loads, or the manager would start with another
        // language.
        engine::Application::SetLanguageOverride(std::string(language));
        // EXPECT is used because ASSERT cannot leave a function that returns a value. The
        // reference returned is to a component of the loaded scene, so it must not be used after
        // the world is gone.
        EXPECT_TRUE(world.LoadScene(ManagerScene(files)));
        EXPECT_TRUE(LocalizationManager::Instance);
        return *LocalizationManager::Instance;
    }
    engine::testing::ContentFolder content;
};

TEST_F(Tables, RussianDeviceUsesTableOneAndEveryOtherLanguageTableZero) {
    const std::string files = R"("lang/en.xml", "lang/ru.xml")";
    struct Case {
        const char* language;
        int id;
        const char* hello;
        const char* only0;
    };
    // The upper-case RU and the full ru_RU.UTF-8 both select table 1, while German and the bare C
    // locale fall to table 0. An empty last field means that Only0 is not checked for that case.
    for (const Case c : {Case{"ru_RU.UTF-8", 1, "Привет", "Undefined"}, Case{"RU", 1, "Привет", ""},
                         Case{"de_DE.UTF-8", 0, "Hello", "English only"},
                         Case{"en_GB", 0, "Hello", "English only"}, Case{"C", 0, "Hello", ""}}) {
        SCOPED_TRACE(c.language);
        World world(content.root);
        const LocalizationManager& manager = Load(world, c.language, files);
        EXPECT_EQ(manager.currentLanguageID(), c.id);
        EXPECT_EQ(manager.GetText("Hello"), c.hello);
        if (*c.only0) {
            EXPECT_EQ(manager.GetText("Only0"), c.only0);
        }
        EXPECT_EQ(manager.GetText("hello"), "Undefined") << "keys are case-sensitive";
        EXPECT_EQ(manager.GetText("Missing"), "Undefined");
        EXPECT_EQ(manager.GetText(""), "Undefined");
    }
}

TEST_F(Tables, FirstMatchWinsWithinATableAndAcrossTablesOfOneId) {
    World world(content.root);
    // The Russian table stands between the two English ones, so the search has to pass over it and
    // go on. Hello stops at the first table with ID 0; Later is found only in the third.
    const LocalizationManager& manager =
        Load(world, "en", R"("lang/en.xml", "lang/ru.xml", "lang/en2.xml")");
    EXPECT_EQ(manager.GetText("Twice"), "first");
    EXPECT_EQ(manager.GetText("Hello"), "Hello") << "the first table of the ID wins";
    EXPECT_EQ(manager.GetText("Later"), "from the second table");
}

TEST_F(Tables, TheNewestManagerIsTheOneAskedAndItsTablesAnswer) {
    World world(content.root);
    engine::Application::SetLanguageOverride(std::string("en"));
    // Both managers are created in one scene, and Instance ends up as the later one. Their tables
    // are not merged: Only0, known just to the older manager, is not found.
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Old", "components": [{"type": "LocalizationManager", "languageFiles": ["lang/en.xml"]}]},
        {"name": "New", "components": [{"type": "LocalizationManager", "languageFiles": ["lang/en2.xml"]}]}]})"));
    ASSERT_TRUE(LocalizationManager::Instance);
    EXPECT_EQ(LocalizationManager::Instance.get(),
              world.Find("New")->GetComponent<LocalizationManager>());
    EXPECT_EQ(LocalizationManager::Instance->GetText("Hello"), "Hello again");
    EXPECT_EQ(LocalizationManager::Instance->GetText("Only0"), "Undefined");
}

TEST_F(Tables, NoTableForTheLanguageGivesUndefined) {
    World world(content.root);
    // Russian asks for ID 1 and only ID 0 is loaded. There is no falling back to English, even
    // though that table has the key.
    const LocalizationManager& manager = Load(world, "ru", R"("lang/en.xml")");
    EXPECT_EQ(manager.GetText("Hello"), "Undefined");
}

TEST_F(Tables, BrokenTableIsReportedAndTheTablesBeforeItStayUsable) {
    World world(content.root);
    const LocalizationManager& manager =
        Load(world, "en", R"("lang/en.xml", "lang/broken.xml", "lang/en2.xml")");
    // Loading stops at the broken file. One table remains, nothing of the broken one is kept, and
    // en2.xml is never reached.
    ASSERT_EQ(manager.languages().size(), 1u);
    EXPECT_EQ(manager.GetText("Hello"), "Hello");
    EXPECT_EQ(manager.GetText("Lost"), "Undefined");
    EXPECT_EQ(manager.GetText("Later"), "Undefined") << "tables after a broken one are not loaded";
    const auto errors = world.log().Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("lang/broken.xml:3"), std::string::npos) << errors[0];
}

TEST_F(Tables, ShippedTablesAnswerEveryKeyTheGameAsks) {
    World world;  // the repository's content
    for (const char* language : {"ru", "en"}) {
        const LocalizationManager& manager =
            Load(world, language, R"("lang/en.xml", "lang/ru.xml")");
        // The scene is loaded a second time for the second language. The count must still be 2, so
        // tables do not pile up from one load to the next.
        ASSERT_EQ(manager.languages().size(), 2u);
        for (const char* key : {"AddInv", "NoSpace", "LevelAccess1", "LevelAccess2", "LevelAccess3",
                                "AddGen", "FirstGeneratorInteraction", "FirstDoorOpen"}) {
            SCOPED_TRACE(std::string(language) + " " + key);
            const std::string text = manager.GetText(key);
            // A missing key reads as Undefined, but a key with an empty value would get past that
            // check, so emptiness is tested as well.
            EXPECT_NE(text, "Undefined");
            EXPECT_FALSE(text.empty());
        }
    }
    EXPECT_TRUE(world.log().Texts(engine::LogLevel::Error).empty());
}

TEST_F(Tables, ShippedTablesHaveTheSameKeysInBothLanguages) {
    World world;
    const LocalizationManager& manager = Load(world, "en", R"("lang/en.xml", "lang/ru.xml")");
    ASSERT_EQ(manager.languages().size(), 2u);
    // Sorting makes the comparison independent of the order of entries in each file. It also puts
    // equal keys side by side, which the duplicate check below needs.
    const auto keys = [](const Language& table) {
        std::vector<std::string> out;
        for (const TextKeyValue& entry : table.textKeyValueList) out.push_back(entry.key);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto english = keys(manager.languages()[0]);
    EXPECT_EQ(english, keys(manager.languages()[1]));
    // Looking at English is enough: the two sorted lists were just found equal, so a key repeated
    // in one is repeated in the other.
    EXPECT_EQ(std::adjacent_find(english.begin(), english.end()), english.end()) << "duplicate key";
    EXPECT_EQ(manager.languages()[0].languageID, 0);
    EXPECT_EQ(manager.languages()[1].languageID, 1);
}

// The label objects list no Text component, yet the test reads one from each, so a label brings
// its own. Panel starts inactive, which holds back the label inside it.
std::string LabelScene() {
    return R"({"objects": [
      {"name": "Localization", "components": [
        {"type": "LocalizationManager", "languageFiles": ["lang/en.xml", "lang/ru.xml"]}]},
      {"name": "Fixed", "components": [{"type": "LocalizationUIText", "key": "Hello"}]},
      {"name": "Unset", "components": [{"type": "LocalizationUIText"}]},
      {"name": "Panel", "active": false, "children": [
        {"name": "Later", "components": [{"type": "LocalizationUITextDelay", "key": "Hello"}]}]}
    ]})";
}

TEST_F(Tables, LabelsFillTheirTextAtStartOrOnEveryShowing) {
    World world(content.root);
    engine::Application::SetLanguageOverride(std::string("ru"));
    ASSERT_TRUE(world.LoadScene(LabelScene()));
    world.Step();
    // The lookup must include inactive objects, because Panel/Later is first read while its panel
    // is still hidden.
    const auto text = [&](const char* path) {
        return world.FindIncludingInactive(path)->GetComponent<engine::Text>()->text;
    };
    EXPECT_EQ(text("Fixed"), "Привет");
    EXPECT_EQ(text("Unset"), "Undefined");
    EXPECT_EQ(text("Panel/Later"), "") << "not shown yet";

    engine::GameObject& panel = *world.FindIncludingInactive("Panel");
    engine::Text& later = *world.FindIncludingInactive("Panel/Later")->GetComponent<engine::Text>();
    panel.SetActive(true);
    // No frame is run in between: the text is filled during SetActive itself.
    EXPECT_EQ(later.text, "Привет");
    // Overwritten so that the second showing has something to replace. Otherwise an old value left
    // in place would look like a new lookup.
    later.text = "changed while shown";
    panel.SetActive(false);
    panel.SetActive(true);
    EXPECT_EQ(later.text, "Привет") << "looked up again on the second showing";

    engine::Text& fixed = *world.Find("Fixed")->GetComponent<engine::Text>();
    fixed.text = "changed";
    world.Step(3);
    EXPECT_EQ(fixed.text, "changed") << "LocalizationUIText looks up once, at start";
    // Sending the message by name repeats the lookup on demand, which is how a label of this kind
    // can be refreshed after its start.
    world.Find("Fixed")->SendMessage("GetText");
    EXPECT_EQ(fixed.text, "Привет");
}

}  // namespace
