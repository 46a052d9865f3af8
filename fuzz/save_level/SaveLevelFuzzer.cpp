// Applies arbitrary save files to the shipped game level the way the game loads one: the bytes
// become zero1.dat, the Game scene loads, and its player's start reads the file and applies it
// (Saves::Load: the reader, the level's checks, the inventory, quest items, generator slots
// and the position). Whatever the file holds, the level must come up: no crash, no hang, no
// unbounded allocation, and the player never placed outside the level.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/GameObject.h"
#include "engine/testing/Testing.h"
#include "game/items/Inventory.h"
#include "game/persistence/SaveLevel.h"
#include "game/persistence/Saves.h"

namespace {

// One runtime for the whole run: building one per input would drown the fuzzing.
engine::testing::World* world = nullptr;

// Ends the runtime before the runtime's own statics go: the first level loaded has made them
// all, and handlers registered later run earlier.
void EndTheWorldAtExit() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit([] { delete world; });
}

void WriteSave(const uint8_t* data, size_t size) {
    std::ofstream out(Saves::SaveFilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!world) world = new engine::testing::World();
    world->log().Clear();
    std::filesystem::create_directories(std::filesystem::path(Saves::SaveFilePath()).parent_path());
    WriteSave(data, size);
    if (!world->LoadSceneFile("Game")) {  // the shipped level itself must load
        for (const std::string& line : world->log().Texts())
            std::fprintf(stderr, "%s\n", line.c_str());
        std::abort();
    }
    world->Step(2);
    EndTheWorldAtExit();

    SaveLevel* level = SaveLevel::Current();
    const engine::GameObject* player = level ? level->Player() : nullptr;
    if (!player || !Inventory::Instance) std::abort();
    const glm::vec3 at = player->transform().position();
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) std::abort();
    if (!level->CannotStandAt(at).empty()) std::abort();
    ClearSaves();
    return 0;
}
