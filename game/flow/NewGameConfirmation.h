#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

class LevelLoader;

// The menu's "New game": with a saved game on disk it first asks, so one tap cannot wipe the
// player's progress; with none it starts at once.
class NewGameConfirmation : public engine::Component {
    FACILITY_COMPONENT(NewGameConfirmation, engine::Component)

public:
    engine::Ref<engine::GameObject> question;  // the panel that asks; hidden until needed
    engine::Ref<LevelLoader> loader;           // restarts the game
    int sceneIndex = 1;                        // the game scene's build index

    // Asks when a save exists, otherwise starts the new game.
    void Ask();
    // The player said yes: the save is deleted and the game scene loads.
    void Confirm();
    // The player said no: nothing changes.
    void Cancel();
};
