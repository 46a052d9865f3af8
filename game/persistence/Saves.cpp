/*
 * Holds one live record and carries it between the running level and the save file. Save pulls the
 * level's state through SaveLevel::Current() into saveData and passes that to SaveFile::Write.
 * Load goes the other way: it checks the whole record before the level receives any of it, and
 * falls back to StartNewGame when the file is absent or refused. unkeptSave ties the two together:
 * Load sets it, through KeepUnreadableSave, when a bad file could not be renamed, and while it is
 * non-empty Save and DeleteSaveFile leave that file alone.
 */
#include "game/persistence/Saves.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveLevel.h"

engine::Ref<Saves> Saves::Instanse;

namespace {

// Object name -> active in the hierarchy. Names are the keys, so a second object of the same
// name cannot be kept; that is a content fault, reported with both paths.
engine::OrderedMap<std::string, bool> ActiveStates(const std::vector<engine::GameObject*>& objects,
                                                   const char* what) {
    // With objects A (active) and B (inactive) the result is A -> true, B -> false. Generator
    // slots can give both values; quest items arrive already filtered to the active ones, so
    // theirs are true.
    engine::OrderedMap<std::string, bool> states;
    for (const engine::GameObject* object : objects) {
        if (!object) continue;
        if (!states.Add(object->name, object->activeInHierarchy()))
            engine::Log::Warning(std::string("Saves: two ") + what + "s are named \"" +
                                 object->name + "\" (" + object->Path() +
                                 "); the save keeps the first");
    }
    return states;
}

}  // namespace

void Saves::Reflect(engine::Reflector<Saves>& r) {
    r.Method("Save", &Saves::Save)
        .Method("Load", &Saves::Load)
        .Method("DeleteSaveFile", &Saves::DeleteSaveFile)
        .Method("Restart", &Saves::Restart);
}

void Saves::Awake() {
    if (Instanse) return;
    Instanse = this;
    engine::DontDestroyOnLoad(gameObject());
}

void Saves::Update() {
    // Not while paused: Space also closes a message, and the level stands still under the menu.
    if (Instanse.get() != this || engine::Time::timeScale() == 0) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::Space)) Save();
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) MovePlayerToSavedPosition();
}

std::string Saves::SaveFilePath() {
    return SaveFile::PathIn(engine::Application::persistentDataPath());
}

void Saves::Save() {
    SaveLevel* const level = SaveLevel::Current();
    // A missing level gets a reason text of its own, so the one empty() test below also guards
    // each use of `level` after it.
    const std::string refused = level ? level->CannotSave() : "no level is installed";
    if (!refused.empty()) {
        engine::Log::Warning("Saves: the game was not saved, there is no level here (" + refused +
                             "); the save file stays as it was");
        return;
    }
    // nullopt means there is no inventory to read, and the record then keeps the items it had. A
    // present but empty list does replace them, which is how a game with nothing carried is saved.
    if (auto items = level->GetConvertedItemsList()) saveData.InventoryItems = std::move(*items);
    saveData.QuestItems = ActiveStates(level->ActiveQuestItems(), "quest item");
    saveData.GeneratorItems = ActiveStates(level->GeneratorSlots(), "generator slot");
    // The recorded position is that of the object carrying the inventory; without one the earlier
    // position stays in the record.
    if (const engine::GameObject* player = level->InventoryOwner())
        PostPositon(player->transform().position());
    const std::string path = SaveFilePath();
    // Tested only after the record has been refreshed, so the game in memory is current even
    // though nothing reaches the disk.
    if (!unkeptSave.empty()) {
        engine::Log::Error("Saves: the game was not saved: " + unkeptSave +
                           " holds an unreadable save that could not be set aside, and saving "
                           "would destroy it; this game is kept in memory only");
        level->Tell("SaveNotKept");
        return;
    }
    const SaveFile::WriteResult written = SaveFile::Write(path, saveData);
    // `replaced` and `error` are separate answers. Without `replaced` the old file is still the
    // save and the player is told; with it, an error text is only worth a warning in the log.
    if (!written.replaced) {
        engine::Log::Error("Saves: the game was not saved, the previous save stays: " +
                           written.error);
        level->Tell("SaveFailed");
        return;
    }
    if (!written.error.empty())
        engine::Log::Warning("Saves: the game was saved, but a power cut could still undo it: " +
                             written.error);
    engine::Log::Info("saved");
}

void Saves::Load() {
    const std::string path = SaveFilePath();
    // Each Load judges the file afresh. If the bad file has gone or now reads well, saving is
    // allowed again; if it is still bad and still cannot be moved, KeepUnreadableSave sets the
    // path once more.
    unkeptSave.clear();
    if (!SaveFile::Exists(path)) {
        StartNewGame();
        return;
    }
    SaveReadResult read = SaveFile::Read(path);
    SaveLevel* const level = SaveLevel::Current();
    std::string reason = read.error;
    // The level is asked only about a record that was really read, because read.data is
    // dereferenced here. With no level installed, a readable record is accepted as it is.
    if (read && level) {
        if (const std::string refused = level->CannotLoad(*read.data); !refused.empty())
            reason = path + ": " + refused;
    }
    // Neither saveData nor the level has been touched up to this point, so refusing the record
    // leaves nothing to undo.
    if (!reason.empty()) {
        KeepUnreadableSave(path, reason);
        StartNewGame();
        return;
    }
    if (read.trailingBytes > 0)
        engine::Log::Warning("Saves: " + path + ": " + std::to_string(read.trailingBytes) +
                             " byte(s) after the end of the record, ignored");
    // read.data is moved from here and must not be used below; the level takes the record from
    // saveData instead.
    saveData = std::move(*read.data);
    if (level) level->LoadInventory(saveData);
    if (const std::string outside = WhyOutsideTheLevel(saveData.positions); outside.empty()) {
        MovePlayerToSavedPosition();
    } else {
        // The player would fall or die at once, and again after every reload: start where the
        // scene puts the player, with the rest of the save.
        engine::Log::Warning("Saves: " + path + ": the saved position is not used, " + outside +
                             "; the player starts at the scene's start");
        // Overwrites the rejected position in the live record, so the R key brings the player back
        // to the scene's start and not to the bad place. The file keeps the old position until the
        // next save.
        if (const engine::GameObject* player = level ? level->Player() : nullptr)
            PostPositon(player->transform().position());
    }
    engine::Log::Info("load");
}

std::string Saves::WhyOutsideTheLevel(const SavePosition& pos) {
    const glm::vec3 position = GetPosition(pos);
    // This has to come before the level's own check: comparisons with NaN are false, so a NaN
    // height would pass a "below the kill height" test.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return "it is not a finite position";
    const SaveLevel* level = SaveLevel::Current();
    return level ? level->CannotStandAt(position) : "";
}

void Saves::StartNewGame() {
    // The record is reset before the level is looked up, so a new game has a clean record and its
    // flags even when no level is installed. Of these flags, isMessageAudio is the one
    // AudioScript::Start reads to decide whether to play the opening.
    saveData = SaveData{};
    saveData.isMessageAudio = true;
    saveData.isFirstStart = true;
    saveData.IsNeedMessageGenerator = true;
    saveData.IsNeedMessageDoor = true;
    SaveLevel* const level = SaveLevel::Current();
    if (!level) return;
    if (const engine::GameObject* player = level->InventoryOwner())
        PostPositon(player->transform().position());
    // LoadInventory, which otherwise brings the checklist up to date, is not called for a new
    // game, so it is done directly.
    level->RecalculatingCheckList();
}

void Saves::KeepUnreadableSave(const std::string& path, const std::string& reason) {
    engine::Log::Error("Saves: cannot load the saved game, starting a new one: " + reason);
    const SaveFile::MoveAsideResult moved = SaveFile::MoveAside(path);
    // The two results are tested apart, since one can carry both a new name and an error. Only
    // movedTo decides what follows: once it is set, the save's own name is free and unkeptSave
    // stays empty, so the new game can be saved normally.
    if (!moved.movedTo.empty())
        engine::Log::Warning("Saves: the unreadable save is kept as " + moved.movedTo);
    if (!moved.error.empty()) engine::Log::Error("Saves: " + moved.error);
    SaveLevel* const level = SaveLevel::Current();
    if (!moved.movedTo.empty()) {
        if (level) level->Tell("SaveSetAside");
        return;
    }
    // Still under the save's name: the new game must not write over it.
    unkeptSave = path;
    engine::Log::Error("Saves: " + path +
                       " stays where it is and is not written over; this game is kept in "
                       "memory only and will not be saved");
    if (level) level->Tell("SaveNotKept");
}

void Saves::DeleteSaveFile() {
    const std::string path = SaveFilePath();
    if (!SaveFile::Exists(path)) {
        engine::Log::Info("file doesnt exist");
        return;
    }
    if (!unkeptSave.empty()) {
        engine::Log::Warning("Saves: " + path +
                             " is an unreadable save of an earlier game, not this one's; it is "
                             "left in place");
        return;
    }
    std::error_code error;
    // The overload taking an error_code reports a failed deletion through its result and `error`
    // instead of throwing a filesystem_error, so the failure ends up in the log.
    if (!std::filesystem::remove(path, error)) {
        engine::Log::Error("Saves: cannot delete " + path + ": " + error.message());
        return;
    }
    engine::Log::Info("file deleted");
}

void Saves::Restart() {
    DeleteSaveFile();
}

void Saves::PostPositon(const glm::vec3& pos) {
    saveData.positions = SavePosition{pos.x, pos.y, pos.z};
}

glm::vec3 Saves::GetPosition(const SavePosition& pos) {
    return {pos.x, pos.y, pos.z};
}

// Makes no check of its own. Load calls it only after WhyOutsideTheLevel has returned empty, while
// the R key uses whatever position the record holds at that moment.
void Saves::MovePlayerToSavedPosition() const {
    const SaveLevel* level = SaveLevel::Current();
    engine::GameObject* player = level ? level->Player() : nullptr;
    if (!player) return;
    player->transform().SetPosition(GetPosition(saveData.positions));
}

FACILITY_REGISTER(Saves)
