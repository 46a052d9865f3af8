#pragma once

#include "engine/Component.h"

// The menu's play and quit buttons.
class MenuScript : public engine::Component {
    FACILITY_COMPONENT(MenuScript, engine::Component)

public:
    // Loads the next scene in build order at once and runs the game at normal speed.
    void PlayGame();
    // Ends the game.
    void Quit();
};
