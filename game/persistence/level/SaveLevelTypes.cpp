/*
 * Installs a single function-local static level, which outlives the call as SaveLevel::Install
 * requires.
 */
#include "game/persistence/level/SaveLevelTypes.h"

#include "game/persistence/level/GameSaveLevel.h"

void RegisterSaveLevelTypes() {
    static GameSaveLevel level;
    SaveLevel::Install(&level);
}
