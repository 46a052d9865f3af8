/*
 * Calls StaticType on the kit's component classes one after another, for the effect of the calls
 * alone. A component added to the kit belongs here besides its own FACILITY_REGISTER line.
 */
#include "kit/KitTypes.h"

#include "kit/FramerateCounter.h"
#include "kit/GameFlowManager.h"
#include "kit/Health.h"
#include "kit/InGameMenuManager.h"
#include "kit/NotificationHUDManager.h"
#include "kit/NotificationToast.h"
#include "kit/PlayerCharacterController.h"
#include "kit/PlayerInputHandler.h"

void RegisterKitTypes() {
    FramerateCounter::StaticType();
    GameFlowManager::StaticType();
    Health::StaticType();
    InGameMenuManager::StaticType();
    NotificationHUDManager::StaticType();
    NotificationToast::StaticType();
    PlayerCharacterController::StaticType();
    PlayerInputHandler::StaticType();
}
