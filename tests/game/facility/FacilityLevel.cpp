/*
 * Writes a whole game content folder as generated text, starts an engine world on it and gives
 * tests short ways to act on the level and read it back. The constructor does all the writing
 * before it creates the world; Load then brings in the scene, and the other calls need that, since
 * they go through its objects or the singletons its components set up. Options vary two things:
 * slots shape both the generator's children and the checklist rows, and cues shape the final
 * clip's events and length. The queries keep no copies, so each answer is the state at the moment
 * of the call.
 */
#include "FacilityLevel.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/items/Inventory.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/Saves.h"
#include "game/story/AudioManager2.h"
#include "kit/NotificationToast.h"

namespace {

// Tests compare against these texts word for word. "AddGen" is the tail of a fitting notice, so a
// part named "Belt A" gives "Belt A fitted".
const char* kTable = R"(<Language ID="0" LANG="English">
  <t key="AddGen">fitted</t>
  <t key="FirstGeneratorInteraction">The generator needs parts.</t>
  <t key="FirstDoorOpen">Doors need cards.</t>
  <t key="LevelAccess2">Needs card 2</t>
</Language>)";

// Every name gets the same clip, so tests can tell sounds apart only by the name of the registry
// entry.
const char* kSoundNames[] = {"bg_music_1", "bg_music_2",     "open_door",      "kran1",
                             "kran2",      "scream_1",       "scream_2",       "scream_3",
                             "final",      "scary_moment_1", "scary_moment_2", "vopl"};

// Adds quotes but escapes nothing, so slot names and cues must hold no quote or backslash, or the
// JSON around them breaks.
std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

std::string SoundsJson() {
    std::string json;
    for (const char* name : kSoundNames) {
        // The string is empty only before the first entry, so commas fall between entries and an
        // empty list yields an empty string, which still makes a valid array.
        if (!json.empty()) json += ", ";
        json +=
            R"({"name": ")" + std::string(name) + R"(", "clip": "sounds/tone.wav", "loop": true})";
    }
    return json;
}

// Keeps the order of the options, which becomes the child order under the generator. The tests on
// collecting and filling slots rely on that order.
std::string SlotsJson(const std::vector<FacilityLevel::Slot>& slots) {
    std::string json;
    for (const auto& slot : slots) {
        if (!json.empty()) json += ", ";
        json +=
            R"({"name": )" + Quote(slot.name) +
            R"(, "active": false, "components": [{"type": "InteractiveGeneratorItem", "ItemType": )" +
            Quote(slot.kind) + "}]}";
    }
    return json;
}

// One checklist row per slot, after the generator row, then the three card rows.
std::string RowsJson(const std::vector<FacilityLevel::Slot>& slots, std::string& paths) {
    // Rows and paths grow in the same loop, so each path has its row. The slot "BeltSlot" gives
    // the row "RowBeltSlot" and the path "Checklist/Rows/RowBeltSlot"; the four default slots make
    // 1 + 4 + 3 = 8 rows.
    std::vector<std::pair<std::string, std::string>> rows = {{"FindGenerator", "Generator"}};
    for (const auto& slot : slots) rows.emplace_back("Row" + slot.name, slot.kind);
    rows.emplace_back("Card1", "AccessCardLevel1");
    rows.emplace_back("Card2", "AccessCardLevel2");
    rows.emplace_back("Card3", "AccessCardLevel3");
    std::string json;
    for (const auto& [name, kind] : rows) {
        if (!json.empty()) json += ", ";
        json +=
            R"({"name": )" + Quote(name) +
            R"(, "components": [{"type": "Toggle", "isOn": false}, {"type": "ChecklistItem", "ItemType": )" +
            Quote(kind) + R"(, "Toggle": "."}]})";
        if (!paths.empty()) paths += ", ";
        // The prefix must match the nesting in GameScene, where the rows are children of "Rows"
        // under "Checklist".
        paths += Quote("Checklist/Rows/" + name);
    }
    return json;
}

std::string CuesJson(const std::vector<std::string>& cues) {
    std::string json;
    for (size_t i = 0; i < cues.size(); ++i) {
        if (!json.empty()) json += ", ";
        // The first cue comes at 0.1 s and not at 0, so three cues fall at 0.1, 0.2 and 0.3 s.
        json += R"({"time": )" + std::to_string(0.1 * static_cast<double>(i + 1)) +
                R"(, "function": )" + Quote(cues[i]) + "}";
    }
    return json;
}

// The only transition leads from Idle to On, so clearing the parameter does not bring the state
// back. The parameter appears twice in the text, as a declaration and as a condition, and both
// must agree.
std::string BoolAnimator(const char* parameter) {
    return std::string(R"({"parameters": {")") + parameter +
           R"(": "bool"}, "default": "Idle", "states": [{"name": "Idle"}, {"name": "On"}],
  "transitions": [{"from": "Idle", "to": "On", "conditions": [[")" +
           parameter + R"(", "true"]]}]})";
}

std::string GameScene(const FacilityLevel::Options& options) {
    std::string rowPaths;
    // Must run before the text below is joined: it also fills rowPaths, and the paths stand in the
    // JSON ahead of the rows.
    const std::string rows = RowsJson(options.slots, rowPaths);
    return R"({"objects": [
  {"name": "Saves", "components": [{"type": "Saves"}]},
  {"name": "Localization", "components": [{"type": "LocalizationManager", "languageFiles": ["lang/en.xml"]}]},
  {"name": "Audio", "components": [{"type": "AudioManager2", "sounds": [)" +
           SoundsJson() + R"(]}]},
  {"name": "Menu", "components": [{"type": "InGameMenuManager", "MenuRoot": "Menu/Root",
     "CanvasWithMessage": "Menu/Message", "MessageText": "Menu/Message/Text"}],
   "children": [{"name": "Root"}, {"name": "Message", "children": [
     {"name": "Text", "components": [{"type": "Text"}]}]}]},
  {"name": "Hud", "components": [{"type": "NotificationHUDManager", "NotificationPanel": "Hud",
     "NotificationPrefab": "templates/Toast.json"}]},
  {"name": "Player", "position": [0, 0, -100],
   "components": [{"type": "Inventory", "PlayerCamera": "Player/Camera"}],
   "children": [{"name": "Camera", "position": [0, 1, 0], "components": [{"type": "Camera"}]}]},
  {"name": "Generator", "components": [{"type": "GeneratorInteraction", "PlayerInventory": "Player"}],
   "children": [)" +
           SlotsJson(options.slots) + R"(]},
  {"name": "Checklist", "components": [{"type": "CheckListController", "ChecklistItems": [)" +
           rowPaths + R"(]}],
   "children": [{"name": "Rows", "children": [)" +
           rows + R"(]}]},
  {"name": "FreeDoor", "components": [{"type": "Animator", "controller": "animators/Door.json"},
     {"type": "DoorLock", "DoorAnimator": "."}]},
  {"name": "Level2Door", "position": [0, 1, -98], "components": [{"type": "BoxCollider"},
     {"type": "Animator", "controller": "animators/Door.json"},
     {"type": "DoorLock", "AccessCartToOpenDoor": "AccessCardLevel2", "DoorAnimator": "."}]},
  {"name": "BrokenDoor", "components": [{"type": "DoorLock"}]},
  {"name": "CraneConsole", "components": [{"type": "ComputerForCrane",
     "AccessCartToOpenDoor": "AccessCardLevel1", "CraneAnimator": "Crane"}]},
  {"name": "Crane", "components": [{"type": "Animator", "controller": "animators/Crane.json"},
     {"type": "crane"}]},
  {"name": "Final", "components": [{"type": "Animator", "controller": "animators/Final.json"},
     {"type": "FinalScene", "moster1": "Final/M1", "moster2": "Final/M2", "moster3": "Final/M3",
      "playerCutScene": "Final/CutScene", "cameraPlayer": "Final/Camera",
      "joystickConvas": "Final/Joystick", "fadeConvas": "Final/Fade", "ordaAttack": "Final/Orda",
      "finalMonster": "Final/FinalMonster", "end": "Final/End", "endBg": "Final/EndBg",
      "mosteroff": "Final/MonsterOff", "myAnim": "Final"}],
   "children": [{"name": "M1", "active": false}, {"name": "M2", "active": false},
     {"name": "M3", "active": false}, {"name": "CutScene", "active": false},
     {"name": "Camera"}, {"name": "Joystick"}, {"name": "Fade", "active": false},
     {"name": "Orda", "active": false}, {"name": "FinalMonster", "active": false},
     {"name": "End", "active": false}, {"name": "EndBg", "active": false},
     {"name": "MonsterOff"}]}
]})";
}

}  // namespace

// Builds a mono 16-bit PCM file in memory: 2205 samples at 22050 per second last 0.1 s. The 44
// header bytes and 4410 data bytes make 4454 in all.
std::string ToneWav() {
    const uint32_t samples = 2205, rate = 22050;
    std::string wav;
    // WAV numbers are little-endian. Shifting out the low byte first gives that order on any host:
    // 22050 is 0x5622 and goes out as 22 56 00 00.
    auto u32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&wav](uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xff));
        wav.push_back(static_cast<char>(v >> 8));
    };
    wav += "RIFF";
    // The RIFF size counts what follows this field: 36 header bytes plus 4410 data bytes make
    // 4446, which is 8 less than the whole file.
    u32(36 + samples * 2);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: one channel of two-byte samples makes 44100. This, the two bytes per frame
    // and the 16 bits below must change together if the format does.
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(samples * 2);
    // A sawtooth that climbs from 0 to 49 * 300 = 14700 and starts again every 50 samples, which
    // is 441 Hz. The peak stays below 32767, so no sample wraps to a negative value.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 50) * 300));
    return wav;
}

FacilityLevel::FacilityLevel(const Options& options) {
    // The clip ends 0.1 s after its last cue, so that cue lies inside it: three cues end at 0.3 s
    // in a clip of 0.4 s. With no cues the length is still 0.1 s, not zero.
    const float length = 0.1f * static_cast<float>(options.cues.size() + 1);
    content.Write("build.json", R"({"scenes": ["Menu", "Game"]})")
        .Write("scenes/Menu.json", R"({"objects": [{"name": "PlayButton"}]})")
        .Write("scenes/Game.json", GameScene(options))
        .Write("lang/en.xml", kTable)
        .Write("sounds/tone.wav", ToneWav())
        .Write("templates/Toast.json",
               R"({"name": "Toast", "components": [{"type": "Text"},
                  {"type": "NotificationToast", "TextContent": "."}]})")
        .Write("animators/Door.json", BoolAnimator("isOpen"))
        .Write("animators/Crane.json", BoolAnimator("isCrane"))
        .Write("animators/Final.json",
               R"({"parameters": {"isFinal": "bool"}, "default": "Idle",
  "states": [{"name": "Idle"}, {"name": "Final", "clip": "animations/Final.json"}],
  "transitions": [{"from": "Idle", "to": "Final", "conditions": [["isFinal", "true"]]}]})")
        .Write("animations/Final.json", R"({"length": )" + std::to_string(length) +
                                            R"(, "loop": false, "events": [)" +
                                            CuesJson(options.cues) + "]}");
    // Comes last because the world is opened on the folder just written. The folder member is
    // declared before the world, so the world is destroyed first and its files outlive it.
    worldPtr = std::make_unique<engine::testing::World>(content.root);
}

void FacilityLevel::Load(bool newGame) {
    // Throws so that a test ends here instead of going on to use singletons no scene has set up.
    if (!world().LoadSceneFile("Game")) throw std::runtime_error("the test level did not load");
    world().Step();
    // Passing false leaves the save controller unloaded, which lets a test write its own save file
    // first and then load that.
    if (newGame) Saves::Instanse->Load();
}

// Puts the item straight into the inventory, with no pickup in the level. The shared pointer is
// returned so that a test can add the very same item again.
std::shared_ptr<InventoryItem> FacilityLevel::Give(const std::string& name, ItemType type) {
    auto item = std::make_shared<InventoryItem>();
    item->Name = name;
    item->ItemType = type;
    Inventory::Instance->AddItem(item);
    return item;
}

std::vector<std::string> FacilityLevel::HeldNames() const {
    std::vector<std::string> names;
    for (const auto& item : Inventory::Instance->InventoryItems) names.push_back(item->Name);
    return names;
}

// Finds switched-off objects too, since empty slots and the hidden message canvas are inactive. A
// wrong path throws with its name, so callers need no null check.
engine::GameObject& FacilityLevel::Object(const std::string& path) {
    engine::GameObject* object = world().FindIncludingInactive(path);
    if (!object) throw std::runtime_error("no object " + path);
    return *object;
}

bool FacilityLevel::SlotFilled(const std::string& name) {
    return Object("Generator/" + name).activeSelf();
}

// Lists slots in child order, not in the order they were filled.
std::vector<std::string> FacilityLevel::FilledSlots() {
    std::vector<std::string> filled;
    for (engine::Transform* child : Object("Generator").transform().Children())
        if (child->gameObject().activeSelf()) filled.push_back(child->gameObject().name);
    return filled;
}

std::string FacilityLevel::ShownMessage() {
    // Asked first because hiding the canvas does not by itself clear the text, which would then
    // look like a message still on screen.
    if (!Object("Menu/Message").activeSelf()) return "";
    return Object("Menu/Message/Text").GetComponent<engine::Text>()->text;
}

std::vector<std::string> FacilityLevel::Notifications() {
    // Newest first on the panel.
    std::vector<std::string> texts;
    for (engine::Transform* child : Object("Hud").transform().Children())
        if (auto* text = child->gameObject().GetComponent<engine::Text>())
            texts.insert(texts.begin(), text->text);
    return texts;
}

bool FacilityLevel::Playing(const std::string& sound) const {
    for (const Sound& entry : AudioManager2::Instance->sounds)
        if (entry.name == sound) return entry.source && entry.source->isPlaying();
    return false;
}

void FacilityLevel::StopSound(const std::string& sound) const {
    AudioManager2::Instance->Stop(sound);
}

// Counts lines equal to the whole text; a line that merely contains it does not count.
int FacilityLevel::LogCount(const std::string& line) {
    const auto lines = world().log().Texts();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

int FacilityLevel::LogIndex(const std::string& line) {
    const auto lines = world().log().Texts();
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

std::string FacilityLevel::SavePath() const {
    return Saves::SaveFilePath();
}

// Reads the parameter, not the current state, so it shows what was set even before the animator
// has moved on.
bool AnimatorBool(FacilityLevel& level, const std::string& path, const char* parameter) {
    return level.Object(path).GetComponent<engine::Animator>()->GetBool(parameter);
}
