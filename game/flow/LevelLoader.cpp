#include "game/flow/LevelLoader.h"

#include <algorithm>

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/ui/Slider.h"
#include "game/persistence/Saves.h"

void LevelLoader::Reflect(engine::Reflector<LevelLoader>& r) {
    r.Field("loadingScreen", &LevelLoader::loadingScreen)
        .Field("buttons", &LevelLoader::buttons)
        .Field("slider", &LevelLoader::slider)
        .Method("LoadLvl", &LevelLoader::LoadLvl)
        .Method("RestartGame", &LevelLoader::RestartGame);
}

float LevelLoader::BarValue(float progress) {
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

void LevelLoader::LoadLvl(int sceneIndex) {
    StartCoroutine(LoadAsync(sceneIndex));
}

void LevelLoader::RestartGame(int sceneIndex) {
    if (Saves::Instanse) Saves::Instanse->DeleteSaveFile();
    StartCoroutine(LoadAsync(sceneIndex));
}

engine::Routine LevelLoader::LoadAsync(int sceneIndex) {
    auto operation = engine::SceneManager::LoadSceneAsync(sceneIndex);
    if (buttons) buttons->SetActive(false);
    if (loadingScreen) loadingScreen->SetActive(true);
    while (!operation->isDone()) {
        if (slider) slider->SetValue(BarValue(operation->progress()));
        co_await engine::WaitForNextFrame{};
    }
}

FACILITY_REGISTER(LevelLoader)
