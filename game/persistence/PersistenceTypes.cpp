/*
 * Calls Saves::StaticType for its effect; any result is dropped.
 */
#include "game/persistence/PersistenceTypes.h"

#include "game/persistence/Saves.h"

void RegisterPersistenceTypes() {
    Saves::StaticType();
}
