#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Button;
}

// Makes the button on its object delete the save file when clicked (what the button goes on
// to load is up to its handlers in the scene).
class RestartButton : public engine::Component {
    FACILITY_COMPONENT(RestartButton, engine::Component)

private:
    void Start() override;

    engine::Ref<engine::Button> restartButton;
};
