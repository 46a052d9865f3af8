// `facility --check-content` on the shipped content and on content that breaks what the game
// relies on (names a save keys by, checklist rows, the sound registry, carried kinds, handlers
// that code registers and the content sets again, and the level's own rules).

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/story/PlayedSounds.h"
#include "tests/support/Bombs.h"

namespace {

struct CheckRun {
    // Holds what pclose returned, which is a wait status and not the bare exit code. Zero still
    // means a normal exit with code 0, so the tests compare it with zero and nothing else.
    int status = -1;
    std::string output;
};

// Runs the game's binary through the shell and collects everything it prints. Standard error is
// merged into standard output, so a message is found whichever stream it was written to.
CheckRun RunFacility(const std::string& arguments) {
    CheckRun run;
    const std::string command = std::string(FACILITY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    // Reading goes on until fread returns 0 at the end of the output. Draining the pipe first
    // keeps the child from blocking on a full one while pclose waits for it.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    run.status = pclose(pipe);
    return run;
}

// Starts the binary in its checking mode on the given folder. The tests then look for phrases in
// the report instead of calling the checker directly, so the command line is covered as well.
CheckRun Check(const std::filesystem::path& content) {
    return RunFacility("--check-content --content " + content.string());
}

TEST(ContentCheck, TheShippedContentHoldsEveryInvariant) {
    const CheckRun run = Check(FACILITY_CONTENT);
    EXPECT_EQ(run.status, 0) << run.output;
    // The summary line is checked besides the status, so a run that exits with 0 without having
    // looked at both scenes also fails.
    EXPECT_NE(run.output.find("2 scenes checked, 0 problems"), std::string::npos) << run.output;
}

// Each test has a folder of its own: this one links the shipped sprites, which a test writing
// pictures into the same folder would otherwise write into.
TEST(ContentCheck, BrokenInvariantsAreEachNamed) {
    const auto root = std::filesystem::temp_directory_path() / "broken-content";
    std::filesystem::create_directories(root / "scenes");
    // Items, sprites and sounds are links to the shipped folders, so that references such as
    // items/SmallGear.json resolve and the problems come from the scene itself.
    for (const char* shared : {"items", "sprites", "sounds"})
        std::filesystem::create_directory_symlink(std::filesystem::path(FACILITY_CONTENT) / shared,
                                                  root / shared);
    std::ofstream(root / "build.json") << R"({"scenes": ["Bad"]})";
    // The objects break one rule after another: two items share the name Gear although they hold
    // different kinds, two slots of one generator share the name Slot, the generator has no
    // checklist, and the registry holds nothing but pickup. The last two rules concern buttons
    // whose onClick repeats a handler that a component also registers in code, which would make
    // one press call it twice.
    std::ofstream(root / "scenes/Bad.json") << R"({"objects": [
        {"name": "Gear", "components": [{"type": "BoxCollider"}, {"type": "QuestItem", "item": "items/SmallGear.json"}]},
        {"name": "Gear", "components": [{"type": "BoxCollider"}, {"type": "QuestItem", "item": "items/BigGear.json"}]},
        {"name": "Generator", "components": [{"type": "GeneratorInteraction"}], "children": [
            {"name": "Slot", "active": false, "components": [{"type": "InteractiveGeneratorItem", "ItemType": 2}]},
            {"name": "Slot", "active": false, "components": [{"type": "InteractiveGeneratorItem", "ItemType": 2}]}]},
        {"name": "Sounds", "components": [{"type": "AudioManager2", "sounds": [{"name": "pickup", "clip": "sounds/pickup.wav"}]}]},
        {"name": "Player", "components": [{"type": "Inventory", "PickupButton": "Use"}]},
        {"name": "Use", "components": [{"type": "Button", "onClick": [{"target": "Player", "method": "Interaction"}]}]},
        {"name": "Saves", "components": [{"type": "Saves"}]},
        {"name": "Restart", "components": [{"type": "RestartButton"},
            {"type": "Button", "onClick": [{"target": "Saves", "method": "Restart"}]}]}
    ]})";
    const CheckRun run = Check(root);
    EXPECT_NE(run.status, 0);
    // Every phrase is searched for on its own, so the order of the report does not matter and
    // further problems in it do no harm.
    for (const char* expected :
         {"two quest items are named \"Gear\"", "two generator slots are named \"Slot\"",
          "a generator without a checklist", "the sound registry has no \"open_door\"",
          "\"Use\" calls Interaction from the content, and Inventory on \"Player\" registers it in "
          "code",
          "\"Restart\" calls Restart from the content, and RestartButton on \"Restart\" registers "
          "it in code"})
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
}

// The level's own rules, one small broken scene each: the shape of an enemy, its animator's
// parameters, volumes, figures, tags, the gun's bullets, ladder destinations and captions.
struct BrokenLevel {
    // Becomes part of a folder name and of the test's name, so it has to be unique and made of
    // letters, digits or underscores.
    const char* name;
    const char* objects;  // the scene's object list
    // Parts of the report that must all appear; a phrase may stop before the end of its line.
    std::vector<const char*> expected;
};

const BrokenLevel kBrokenLevels[] = {
    {"EnemyOutOfShape",
     R"([{"name": "Guard", "components": [{"type": "Tarvel.Kestra.Enemy.AIData"}], "children": [
           {"name": "Body", "children": [{"name": "Deep", "components": [{"type": "Tarvel.Kestra.Enemy.EnemyAI"}]}]},
           {"name": "Route", "children": [{"name": "P0", "components": [{"type": "WaypointIdentifier"}]}]}]}])",
     {"enemy \"Guard\" has its AIData but no direct child with Tarvel.Kestra.Enemy.EnemyAI",
      "enemy \"Guard/Body/Deep\": its agent root (the direct parent) has no AIData",
      "waypoint \"Guard/Route/P0\" is not a direct child of an enemy's agent root"}},
    {"AnimatorOfTheWrongMode",
     R"([{"name": "Guard", "components": [{"type": "Tarvel.Kestra.Enemy.AIData", "triggerType": "Bool"}], "children": [
           {"name": "Body", "components": [{"type": "Tarvel.Kestra.Enemy.EnemyAI"},
               {"type": "Animator", "controller": "animators/EnemyTrigger.json"}]}]}])",
     {"\"Guard/Body\": the controller animators/EnemyTrigger.json has no bool parameter "
      "\"isIdleBool\", which the enemy's trigger mode sets"}},
    {"StoryMonsterThatCannotHurt",
     R"([{"name": "Monster", "components": [{"type": "EnemyAI"}, {"type": "CapsuleCollider"},
           {"type": "Animator", "controller": "animators/Door.json"}]}])",
     {"story monster \"Monster\" has no collider tagged \"enemy\"",
      "the controller animators/Door.json has no bool parameter \"isRun\", which the story monster "
      "sets",
      "story monster \"Monster\" has a solid collider and no Rigidbody"}},
    {"LaddersWithoutFloor",
     R"([{"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 0.2, 10]}]},
         {"name": "Wall", "position": [3, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]},
         {"name": "Up", "layer": 2, "components": [{"type": "BoxCollider", "isTrigger": true},
             {"type": "LadderTeleport", "TeleportToPosition": [0, 10, 0]}]},
         {"name": "Into", "layer": 2, "components": [{"type": "BoxCollider", "isTrigger": true},
             {"type": "LadderTeleport", "TeleportToPosition": [3, 0.1, 0]}]},
         {"name": "Solid", "components": [{"type": "BoxCollider"}, {"type": "LadderTeleport", "TeleportToPosition": [-3, 0.1, 0]}]}])",
     {"ladder \"Up\": its destination has no floor under it",
      "ladder \"Into\": its destination has no room for the player",
      "ladder \"Solid\": its BoxCollider is not a trigger"}},
    {"ScareFigures",
     R"([{"name": "Volume", "tag": "monster_1_trigger", "components": [{"type": "BoxCollider", "isTrigger": true},
           {"type": "TriggersScript", "monster1": "Runner", "monster2": "Ghost"}]},
         {"name": "Runner", "tag": "Monster_1", "components": [{"type": "BoxCollider"},
           {"type": "Animator", "controller": "animators/Door.json"}]},
         {"name": "Ghost", "components": [{"type": "BoxCollider", "isTrigger": true}]}])",
     {"scare figure \"Runner\" has a solid collider and no Rigidbody, so it never fires a volume",
      "\"Runner\": the controller animators/Door.json has no bool parameter \"isRun\"",
      "scare figure \"Ghost\" is tagged \"Untagged\", not \"Monster_2\"",
      "\"Ghost\" has no Animator, and the scare volume \"Volume\" sets its parameters"}},
    {"FloatingItem",
     R"([{"name": "Table", "position": [0, 0.4, 0], "components": [{"type": "BoxCollider", "size": [1, 0.8, 1]}]},
         {"name": "OnTable", "position": [0, 0.85, 0], "components": [{"type": "BoxCollider", "isTrigger": true},
             {"type": "QuestItem", "item": "items/Belt.json"}]},
         {"name": "InTheAir", "position": [0, 1.5, 0], "components": [{"type": "BoxCollider", "isTrigger": true},
             {"type": "QuestItem", "item": "items/Energy.json"}]}])",
     {"quest item \"InTheAir\" floats"}},
    {"UntaggedPlayer",
     R"([{"name": "Player", "components": [{"type": "PlayerJoystickController"}]}])",
     {"the player \"Player\" is tagged \"Untagged\", not \"Player\""}},
    {"BulletsThatHurtNothing",
     R"([{"name": "Gun", "components": [{"type": "Tarvel.Kestra.HealthAndDamage.PlayerAttack", "bulletPrefab": "templates/Dud.json"}]},
         {"name": "Rifle", "components": [{"type": "Tarvel.Kestra.HealthAndDamage.PlayerAttack", "bulletPrefab": "templates/PlayerBullet.json"}]},
         {"name": "Target", "tag": "EnemyHit", "components": [{"type": "Tarvel.Kestra.HealthAndDamage.EnemyHealthManager"}]}])",
     {"the bullet templates/Dud.json is not on layer 2",
      "the bullet templates/Dud.json has no PlayerBullet with an enemyTag",
      "the bullet templates/PlayerBullet.json hurts objects tagged \"EnemyHit\", and none has an "
      "EnemyHealthManager and an AIData on its parent"}},
    {"VoicesWithoutCaptions",
     R"([{"name": "Texts", "components": [{"type": "LocalizationManager", "languageFiles": ["lang/en.xml"]}]},
         {"name": "Zone", "components": [{"type": "BoxCollider"}, {"type": "AudioScript",
             "message": "Zone/Voice", "message_english": "Zone/English"}],
          "children": [{"name": "Voice", "components": [{"type": "AudioSource"}]},
                       {"name": "English", "components": [{"type": "AudioSource"}]}]},
         {"name": "Captions", "components": [{"type": "Subtitles", "sources": ["Zone/English"], "sourceKeys": ["NoSuchKey"]}]}])",
     {"opening zone \"Zone\": its BoxCollider is not a trigger",
      "the voice \"Zone/Voice\" has no subtitles",
      "the voice \"Zone/English\": its subtitles \"NoSuchKey\" are missing from the"}},
};

// Has no state of its own; it only ties the table's entries to the parameterised test.
class BrokenLevelCheck : public testing::TestWithParam<BrokenLevel> {};

// Builds a content folder around the entry's object list, runs the check on it and looks for each
// expected phrase. The checks are non-fatal, so a missing phrase does not hide the others and the
// folder is still removed at the end.
TEST_P(BrokenLevelCheck, NamesEachBrokenRule) {
    const BrokenLevel& level = GetParam();
    const auto root =
        std::filesystem::temp_directory_path() /
        ("broken-level-" + std::string(level.name) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root / "scenes");
    // A real folder and not a link like the shared ones below, because Dud.json is written into it
    // and would otherwise land in the shipped templates.
    std::filesystem::create_directories(root / "templates");
    for (const char* shared : {"items", "sprites", "sounds", "animators", "animations", "lang"})
        std::filesystem::create_directory_symlink(std::filesystem::path(FACILITY_CONTENT) / shared,
                                                  root / shared);
    // This one template is linked from the shipped content, so the rifle's case tests the bullet
    // the game really fires.
    std::filesystem::create_symlink(
        std::filesystem::path(FACILITY_CONTENT) / "templates/PlayerBullet.json",
        root / "templates/PlayerBullet.json");
    // Dud can collide and move but sets no layer and carries no PlayerBullet, which gives the two
    // phrases expected for it.
    std::ofstream(root / "templates/Dud.json")
        << R"({"name": "Dud", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"}]})";
    std::ofstream(root / "build.json") << R"({"scenes": ["Broken"]})";
    // The table holds just the object list, so the surrounding scene object is added here.
    std::ofstream(root / "scenes/Broken.json") << "{\"objects\": " << level.objects << "}";
    const CheckRun run = Check(root);
    EXPECT_NE(run.status, 0);
    for (const char* expected : level.expected)
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
    // remove_all deletes the links themselves and does not follow them, so the shipped folders
    // stay untouched.
    std::filesystem::remove_all(root);
}

// The entry's name replaces the running number that GoogleTest would put in the test's name, so a
// failure tells which rule was missed.
INSTANTIATE_TEST_SUITE_P(ContentCheck, BrokenLevelCheck, testing::ValuesIn(kBrokenLevels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContentCheck, APictureOverTheBudgetIsReported) {
    const auto root = std::filesystem::temp_directory_path() / "picture-content";
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "sprites/deep");
    std::ofstream(root / "build.json") << R"({"scenes": ["Empty"]})";
    std::ofstream(root / "scenes/Empty.json") << R"({"objects": [{"name": "Nothing"}]})";
    // 16384 x 16384 is 268,435,456 pixels. Placing the picture one folder down also shows that
    // subfolders of sprites are searched.
    bombs::WriteBytes((root / "sprites/deep/bomb.png").string(), bombs::BlackPng(16384, 16384));
    bombs::WriteBytes((root / "sprites/fine.png").string(), bombs::BlackPng(256, 256));
    // Surface textures: powers of two up to 1024 a side; sprites may be any size.
    std::filesystem::create_directories(root / "textures");
    // Neither 100 nor 30 is a power of two, which is allowed for a sprite and must not be
    // reported.
    bombs::WriteBytes((root / "sprites/odd.png").string(), bombs::BlackPng(100, 30));
    // 1024 is the largest side allowed, and the sides need not be equal.
    bombs::WriteBytes((root / "textures/fine.png").string(), bombs::BlackPng(1024, 64));
    // One bad side is enough: 256 is a power of two, 100 is not.
    bombs::WriteBytes((root / "textures/odd.png").string(), bombs::BlackPng(256, 100));
    // 2048 is a power of two, so this texture is refused for its size alone.
    bombs::WriteBytes((root / "textures/large.png").string(), bombs::BlackPng(2048, 2048));
    const CheckRun run = Check(root);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("picture sprites/deep/bomb.png: a picture of 16384 x 16384 pixels "
                              "is over the budget"),
              std::string::npos)
        << run.output;
    for (const char* refused :
         {"texture textures/odd.png: 256 x 100", "texture textures/large.png"})
        EXPECT_NE(run.output.find(refused), std::string::npos) << refused << "\n" << run.output;
    // Both folders hold a fine.png, so this one search covers the sprite and the texture.
    EXPECT_EQ(run.output.find("fine.png"), std::string::npos) << run.output;
    // The two odd.png files are told apart by their width: the sprite's line would go on with 100,
    // while the texture's goes on with 256.
    EXPECT_EQ(run.output.find("odd.png: 100"), std::string::npos) << run.output;
    // The three are the big sprite, the odd texture and the large texture. The exact count shows
    // that nothing else in the folder was reported.
    EXPECT_NE(run.output.find("1 scenes checked, 3 problems"), std::string::npos) << run.output;
}

// The names asked of the registry are the ones the code plays through (PlayedSound): each of
// them that the content lacks is named, and none that it holds.
TEST(ContentCheck, EverySoundTheCodePlaysIsAskedOfTheRegistry) {
    const auto root = std::filesystem::temp_directory_path() / "sound-content";
    std::filesystem::create_directories(root / "scenes");
    // The folder is not deleted at the end, so a link from an earlier run may still be there and
    // would make the new one fail. remove takes away the link and not its target, and does nothing
    // if there is none.
    std::filesystem::remove(root / "sounds");
    std::filesystem::create_directory_symlink(std::filesystem::path(FACILITY_CONTENT) / "sounds",
                                              root / "sounds");
    std::ofstream(root / "build.json") << R"({"scenes": ["Sounds"]})";
    // Registers pickup alone, so every other played name has to be reported as lacking.
    std::ofstream(root / "scenes/Sounds.json") << R"({"objects": [{"name": "Sounds", "components": [
        {"type": "AudioManager2", "sounds": [{"name": "pickup", "clip": "sounds/pickup.wav"}]}]}]})";
    const CheckRun run = Check(root);
    EXPECT_NE(run.status, 0);
    // The names come from the game's own list, so a sound added there is tested without a change
    // here.
    for (const std::string_view played : kPlayedSounds) {
        const std::string line = "the sound registry has no \"" + std::string(played) + "\"";
        // Compares two truth values and so checks both directions: the line must be present for a
        // name the registry lacks and absent for pickup.
        EXPECT_EQ(run.output.find(line) != std::string::npos, played != "pickup") << line << "\n"
                                                                                  << run.output;
    }
}

// A component type no library registered stops the game at start-up, named with its file,
// before any scene loads.
TEST(ContentCheck, AnUnregisteredComponentTypeStopsTheStart) {
    const auto root = std::filesystem::temp_directory_path() / "unregistered";
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "build.json") << R"({"scenes": ["First"]})";
    // MenuScript is a registered type and serves as the counterexample: its name must not turn up
    // in the output.
    std::ofstream(root / "scenes/First.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "MenuScript"}]}]})";
    // The unknown type sits on a child object in a template that the scene does not mention.
    // Finding it shows that templates are examined down to nested objects, without waiting for
    // something to use them.
    std::ofstream(root / "templates/Thing.json")
        << R"({"name": "Thing", "children": [{"name": "B", "components": [{"type": "Unheard"}]}]})";
    // This is an ordinary start and not the content check. The limit of one frame ends the run
    // even if the unknown type goes unnoticed, so the test then fails instead of hanging.
    const CheckRun run = RunFacility("--headless --frames 1 --content " + root.string());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("templates/Thing.json: component type \"Unheard\" is not registered"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("MenuScript"), std::string::npos) << "registered by the game";
    // No scene may have been loaded by the time the program stops, which proves that the types are
    // examined first.
    EXPECT_EQ(run.output.find("Loaded scene"), std::string::npos) << run.output;
}

}  // namespace
