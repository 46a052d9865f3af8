// Applies arbitrary save files to the shipped game level the way the game loads one: the bytes
// become zero1.dat over a freshly loaded Game scene, and its player's start reads the file and
// applies it (Saves::Load: the reader, the level's checks, the inventory, quest items, generator
// slots and the position). Whatever the file holds, the level must come up: no crash, no hang, no
// unbounded allocation, and the player never placed where he cannot stand.
//
// An input that starts as a save does (a zero byte) is the file itself. Any other input is a
// recipe for a well-formed record (positions mostly near the start, sometimes of any bits; items
// of kinds the inventory carries, in one record of eight of any kind; names from the level and
// others), so that mutations reach the applying and not only the reader.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/testing/Testing.h"
#include "game/items/Inventory.h"
#include "game/persistence/SaveFileWriter.h"
#include "game/persistence/SaveLevel.h"
#include "game/persistence/Saves.h"

namespace {

// One runtime for the whole run: building one per input would drown the fuzzing.
engine::testing::World* world = nullptr;
// The level's own quest item and slot names and the player's start, taken from a new game
// before the first input.
std::vector<std::string> levelNames;
glm::vec3 start{0.0f};

// Ends the runtime before the runtime's own statics go: the first level loaded has made them
// all, and handlers registered later run earlier.
void EndTheWorldAtExit() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit([] { delete world; });
}

// What one input left behind (the save, and the copy set aside when it was refused) goes, so
// every input meets the same folder.
void ClearSaves() {
    const std::filesystem::path save = Saves::SaveFilePath();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(save.parent_path(), ignored))
        if (entry.path().filename().string().starts_with(save.filename().string()))
            std::filesystem::remove(entry.path(), ignored);
}

void LoadTheLevel() {
    if (world->LoadSceneFile("Game")) return;
    // The shipped level itself must load.
    for (const std::string& line : world->log().Texts()) std::fprintf(stderr, "%s\n", line.c_str());
    std::abort();
}

void LearnTheLevelsNames() {
    ClearSaves();
    LoadTheLevel();
    world->Step();
    EndTheWorldAtExit();
    if (SaveLevel* level = SaveLevel::Current()) {
        if (const engine::GameObject* player = level->Player())
            start = player->transform().position();
        for (const engine::GameObject* object : level->ActiveQuestItems())
            levelNames.push_back(object->name);
        for (const engine::GameObject* object : level->GeneratorSlots())
            levelNames.push_back(object->name);
    }
    levelNames.push_back("");
}

// One of the level's names, or another: printable ASCII or a Cyrillic one. Bytes that are not
// UTF-8 are the reader's to refuse, and the raw inputs bring them.
std::string Name(FuzzedDataProvider& recipe) {
    switch (recipe.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            std::string name = recipe.ConsumeRandomLengthString(40);
            for (char& c : name) c = char(0x20 + (uint8_t(c) % 0x5f));
            return name;
        }
        case 1:
            return "Шестерня ⚙";
        default:
            return levelNames[recipe.ConsumeIntegralInRange<size_t>(0, levelNames.size() - 1)];
    }
}

// Mostly a place near the start, where the level has floors, sometimes any bits at all.
float Coordinate(FuzzedDataProvider& recipe, float near) {
    if (recipe.ConsumeIntegralInRange(0, 7) == 0) return recipe.ConsumeFloatingPoint<float>();
    return near + recipe.ConsumeFloatingPointInRange(-40.0f, 40.0f);
}

// A kind the inventory carries, or in a wild record any at all: one that cannot be carried
// refuses the whole record.
::ItemType Kind(FuzzedDataProvider& recipe, bool wild) {
    if (wild) return ::ItemType(recipe.ConsumeIntegral<int32_t>());
    return ::ItemType(recipe.ConsumeIntegralInRange(int32_t(::ItemType::Energy),
                                                    int32_t(::ItemType::AccessCardLevel3)));
}

void Entries(FuzzedDataProvider& recipe, engine::OrderedMap<std::string, bool>& map) {
    for (int n = recipe.ConsumeIntegralInRange(0, 24); n > 0; --n)
        map.Set(Name(recipe), recipe.ConsumeBool());
}

SaveData Record(FuzzedDataProvider& recipe) {
    SaveData data;
    data.positions = {Coordinate(recipe, start.x), Coordinate(recipe, start.y),
                      Coordinate(recipe, start.z)};
    data.isMessageAudio = recipe.ConsumeBool();
    data.isFirstStart = recipe.ConsumeBool();
    data.IsNeedMessageGenerator = recipe.ConsumeBool();
    data.IsNeedMessageDoor = recipe.ConsumeBool();
    const bool wild = recipe.ConsumeIntegralInRange(0, 7) == 0;
    for (int n = recipe.ConsumeIntegralInRange(0, 40); n > 0; --n)
        data.InventoryItems.push_back({Name(recipe), Kind(recipe, wild)});
    Entries(recipe, data.QuestItems);
    Entries(recipe, data.GeneratorItems);
    return data;
}

void WriteSave(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 0 && data[0] != 0) {
        FuzzedDataProvider recipe(data + 1, size - 1);
        bytes = SaveFileWriter::Write(Record(recipe));
    }
    std::ofstream out(Saves::SaveFilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// Every input loads the whole level, so libFuzzer's entropic scheduling, which keeps books on each
// of the level's many coverage features after every run, costs a third of the inputs; plain
// scheduling is the default here (a command line naming -entropic keeps its own).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    for (const char* arg : args)
        if (std::string_view(arg).starts_with("-entropic=")) return 0;
    static char plain[] = "-entropic=0";
    args.push_back(plain);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!world) {
        world = new engine::testing::World();
        std::filesystem::create_directories(
            std::filesystem::path(Saves::SaveFilePath()).parent_path());
        LearnTheLevelsNames();
        LoadTheLevel();
    }
    // The level is loaded and not yet started: its player's start reads the file.
    world->log().Clear();
    WriteSave(data, size);
    world->Step(2);

    SaveLevel* level = SaveLevel::Current();
    const engine::GameObject* player = level ? level->Player() : nullptr;
    if (!player || !Inventory::Instance) std::abort();
    const glm::vec3 at = player->transform().position();
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) std::abort();
    if (!level->CannotStandAt(at).empty()) std::abort();
    ClearSaves();
    // The next input's level, loaded now: this input's objects are freed within its own run, so
    // libFuzzer's leak check does not mistake the level left standing for a leak and run the
    // input again.
    LoadTheLevel();
    return 0;
}
