#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class CharacterController;
}

// A bare walker for test levels: the named axes "Horizontal" and "Vertical" move the character
// along the world axes at `speed`, with no gravity and no turning.
class PlayerMotor : public engine::Component {
    FACILITY_COMPONENT(PlayerMotor, engine::Component)

public:
    float speed = 0.0f;  // world units per second

private:
    void Start() override;
    void Update() override;

    engine::Ref<engine::CharacterController> mController;
};
