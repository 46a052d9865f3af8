/*
 * Makes the four flow component types known by asking each class for its static type.
 */
#include "game/flow/FlowTypes.h"

#include "game/flow/LevelLoader.h"
#include "game/flow/MenuScript.h"
#include "game/flow/NewGameConfirmation.h"
#include "game/flow/RestartButton.h"

void RegisterFlowTypes() {
    LevelLoader::StaticType();
    MenuScript::StaticType();
    NewGameConfirmation::StaticType();
    RestartButton::StaticType();
}
