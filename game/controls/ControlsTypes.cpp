/*
 * Calls StaticType on each control class in turn; a new control needs its own line here to be
 * covered by this call.
 */
#include "game/controls/ControlsTypes.h"

#include "game/controls/FixedButton.h"
#include "game/controls/FixedTouchField.h"
#include "game/controls/PlayerJoystickController.h"
#include "game/controls/PlayerMotor.h"
#include "game/controls/QualityOptions.h"

void RegisterControlsTypes() {
    FixedButton::StaticType();
    FixedTouchField::StaticType();
    PlayerJoystickController::StaticType();
    PlayerMotor::StaticType();
    QualityOptions::StaticType();
}
