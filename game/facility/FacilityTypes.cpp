/*
 * Calls StaticType on each of the facility's component classes and ignores the results, so the
 * calls matter only for their effect. A component added to this list needs both its include and
 * its call here.
 */
#include "game/facility/FacilityTypes.h"

#include "game/facility/CheckListController.h"
#include "game/facility/ChecklistItem.h"
#include "game/facility/ComputerForCrane.h"
#include "game/facility/DoorLock.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/facility/InteractiveGeneratorItem.h"
#include "game/facility/LadderTeleport.h"
#include "game/facility/WarningMessage.h"
#include "game/facility/crane.h"

void RegisterFacilityTypes() {
    CheckListController::StaticType();
    ChecklistItem::StaticType();
    ComputerForCrane::StaticType();
    DoorLock::StaticType();
    GeneratorInteraction::StaticType();
    InteractiveGeneratorItem::StaticType();
    LadderTeleport::StaticType();
    WarningMessage::StaticType();
    crane::StaticType();
}
