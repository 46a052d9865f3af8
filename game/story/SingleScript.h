#pragma once

#include "engine/Component.h"

// One operation for the scene to bind (an animation point or a control): the door sound,
// while the game's first-start flag is set.
class SingleScript : public engine::Component {
    FACILITY_COMPONENT(SingleScript, engine::Component)

public:
    // Plays "open_door" while the saved game's first-start flag is set.
    void OnScript();
};
