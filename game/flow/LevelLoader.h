#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Slider;
class Text;
}  // namespace engine

// Loads a scene in the background behind the menu's loading screen and fills its progress bar;
// can restart the game by deleting the save first. A load that fails brings the buttons back
// and says why on screen.
class LevelLoader : public engine::Component {
    FACILITY_COMPONENT(LevelLoader, engine::Component)

public:
    engine::Ref<engine::GameObject> loadingScreen;  // hidden until a load starts
    engine::Ref<engine::GameObject> buttons;        // hidden when a load starts
    engine::Ref<engine::Slider> slider;             // 0..1
    engine::Ref<engine::Text> loadError;            // shown when a load fails; optional

    // Starts loading the scene with this build index.
    void LoadLvl(int sceneIndex);
    // Deletes the save file, then loads like LoadLvl; the game begins new.
    void RestartGame(int sceneIndex);

    // The bar for a load progress: full as soon as the load reports 0.9.
    static float BarValue(float progress);

private:
    engine::Routine LoadAsync(int sceneIndex);
    void ShowLoadFailure(int sceneIndex, const std::string& error);
};
