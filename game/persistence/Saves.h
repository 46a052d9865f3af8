#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/persistence/SaveData.h"

// Owns the live game record and moves it between the level and the save file "zero1.dat" in
// the persistent data folder. Its object survives scene loads, so the record outlives the game
// scene. Desktop testing keys, while the game is not paused: Space saves, R returns the player
// to the saved position.
class Saves : public engine::Component {
    FACILITY_COMPONENT(Saves, engine::Component)

public:
    // The first instance created that is still alive; later ones never replace it. Only this
    // one survives scene loads and answers the testing keys: a second instance brought by a
    // reloaded scene would otherwise save its own stale record over the real one.
    static engine::Ref<Saves> Instanse;

    // The live record. Other components read and clear its flags directly; Load replaces it.
    SaveData saveData;

    // Copies the level (inventory, quest items still lying about, generator slots, the
    // player's position) into the live record and replaces the save file with it. Logs
    // "saved"; a file that cannot be written is logged as an error and the old one stays.
    // Where there is no level to read (the menu, after the ending) nothing is written, nor over
    // an unreadable save that Load could not set aside.
    void Save();
    // Reads the save file into a fresh live record and applies it to the level, or starts a
    // new game when there is none. A saved position outside the level is not applied: the
    // player stays at the scene's start, the rest of the save is kept. A file that cannot be read
    // is logged with the reason, kept beside as "zero1.dat.corrupt" and the game starts new;
    // one that cannot be moved stays where it is, and the new game is not saved over it (the
    // log and a notice on screen say so).
    void Load();
    // Removes the save file ("file deleted"), or logs "file doesnt exist". The live record
    // is left as it is. An unreadable save of an earlier game that Load could not set aside is
    // not this game's to delete: it stays, with a warning.
    void DeleteSaveFile();
    // The restart button's handler: the same as DeleteSaveFile.
    void Restart();
    // Stores a world position as the record's player position.
    void PostPositon(const glm::vec3& pos);
    // A stored position as a world position.
    static glm::vec3 GetPosition(const SavePosition& pos);

    // Persistent data folder + "/zero1.dat".
    static std::string SaveFilePath();

private:
    void Awake() override;
    void Update() override;

    // Starts a new game: every first-time flag set, the player where the scene put them.
    void StartNewGame();
    // Why a saved position lies outside the level (not finite, or where the level kills), or
    // empty.
    static std::string WhyOutsideTheLevel(const SavePosition& pos);
    // Moves the player (the object of the joystick controller) to the record's position.
    void MovePlayerToSavedPosition() const;
    // Logs why the save cannot be loaded and renames it aside, so a new game never
    // overwrites it. When it cannot be moved, saving and deleting leave it alone instead.
    void KeepUnreadableSave(const std::string& path, const std::string& reason);

    // The save file's path while it holds an unreadable save that could not be set aside
    // (until the next Load), else empty.
    std::string unkeptSave;
};
