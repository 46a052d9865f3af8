#pragma once

// Installs the game's level into the save controller.
void RegisterSaveLevelTypes();
