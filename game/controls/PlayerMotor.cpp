/*
 * Turns the two input axes into one CharacterController move per frame, on the controller that
 * Start finds or adds.
 */
#include "game/controls/PlayerMotor.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/physics/CharacterController.h"

void PlayerMotor::Reflect(engine::Reflector<PlayerMotor>& r) {
    r.Field("speed", &PlayerMotor::speed);
}

void PlayerMotor::Start() {
    mController = GetComponent<engine::CharacterController>();
    if (!mController) mController = &gameObject().AddComponent<engine::CharacterController>();
}

void PlayerMotor::Update() {
    if (!mController) return;
    // Scaled by the frame time, so the pace does not depend on the frame rate: speed 3 over a 0.02
    // s frame gives 0.06 units.
    const float step = speed * engine::Time::deltaTime();
    mController->Move({engine::Input::GetAxis("Horizontal") * step, 0.0f,
                       engine::Input::GetAxis("Vertical") * step});
}

FACILITY_REGISTER(PlayerMotor)
