/*
 * Loads a scene asynchronously while a progress bar follows it. LoadLvl and RestartGame both start
 * LoadAsync, which swaps the buttons for the loading screen and updates the slider each frame
 * until the operation is done. On failure ShowLoadFailure undoes that swap and writes the reason.
 * The scene references may be unset, so each is tested before use.
 */
#include "game/flow/LevelLoader.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizationManager.h"
#include "game/persistence/Saves.h"

void LevelLoader::Reflect(engine::Reflector<LevelLoader>& r) {
    r.Field("loadingScreen", &LevelLoader::loadingScreen)
        .Field("buttons", &LevelLoader::buttons)
        .Field("slider", &LevelLoader::slider)
        .Field("loadError", &LevelLoader::loadError)
        .Method("LoadLvl", &LevelLoader::LoadLvl)
        .Method("RestartGame", &LevelLoader::RestartGame);
}

// Progress 0.45 gives 0.5; anything above 0.9 is held at 1 by the clamp.
float LevelLoader::BarValue(float progress) {
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

void LevelLoader::LoadLvl(int sceneIndex) {
    StartCoroutine(LoadAsync(sceneIndex));
}

void LevelLoader::RestartGame(int sceneIndex) {
    // The save goes before the load starts; without a Saves instance nothing is deleted and the
    // scene still loads.
    if (Saves::Instanse) Saves::Instanse->DeleteSaveFile();
    StartCoroutine(LoadAsync(sceneIndex));
}

engine::Routine LevelLoader::LoadAsync(int sceneIndex) {
    auto operation = engine::SceneManager::LoadSceneAsync(sceneIndex);
    if (buttons) buttons->SetActive(false);
    if (loadingScreen) loadingScreen->SetActive(true);
    // Hides the message of an earlier failed load.
    if (loadError) loadError->gameObject().SetActive(false);
    while (!operation->isDone()) {
        if (slider) slider->SetValue(BarValue(operation->progress()));
        co_await engine::WaitForNextFrame{};
    }
    // The loop ends on success and failure alike, so the outcome is read only here.
    if (operation->failed()) ShowLoadFailure(sceneIndex, operation->error());
}

void LevelLoader::ShowLoadFailure(int sceneIndex, const std::string& error) {
    engine::Log::Error("LevelLoader on \"" + gameObject().Path() + "\": the scene of build index " +
                       std::to_string(sceneIndex) + " was not loaded; back to the menu");
    if (loadingScreen) loadingScreen->SetActive(false);
    if (buttons) buttons->SetActive(true);
    if (!loadError) return;
    const LocalizationManager* texts = LocalizationManager::Instance.get();
    loadError->text =
        (texts ? texts->GetText("MenuLoadFailed") : LocalizationManager::kUndefined) + "\n" + error;
    loadError->gameObject().SetActive(true);
}

FACILITY_REGISTER(LevelLoader)
