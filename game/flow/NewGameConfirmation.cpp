/*
 * Puts a question between the tap on New game and the deletion of the save. Ask looks for the save
 * file and with none goes straight to Confirm, which leaves the deleting and loading to
 * LevelLoader::RestartGame; Cancel only closes the panel.
 */
#include "game/flow/NewGameConfirmation.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "game/flow/LevelLoader.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/Saves.h"

void NewGameConfirmation::Reflect(engine::Reflector<NewGameConfirmation>& r) {
    r.Field("question", &NewGameConfirmation::question)
        .Field("loader", &NewGameConfirmation::loader)
        .Field("sceneIndex", &NewGameConfirmation::sceneIndex)
        .Method("Ask", &NewGameConfirmation::Ask)
        .Method("Confirm", &NewGameConfirmation::Confirm)
        .Method("Cancel", &NewGameConfirmation::Cancel);
}

void NewGameConfirmation::Ask() {
    if (question && SaveFile::Exists(Saves::SaveFilePath())) {
        question->SetActive(true);
        return;
    }
    Confirm();
}

void NewGameConfirmation::Confirm() {
    // Closed before the loader is tested, so the panel goes away even when no game can start.
    if (question) question->SetActive(false);
    if (!loader) {
        engine::Log::Error("NewGameConfirmation on \"" + gameObject().Path() + "\" has no loader");
        return;
    }
    loader->RestartGame(sceneIndex);
}

void NewGameConfirmation::Cancel() {
    if (question) question->SetActive(false);
}

FACILITY_REGISTER(NewGameConfirmation)
