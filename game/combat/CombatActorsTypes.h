#pragma once

// Makes the player's gun, its bullets and the story monster known to content; called once at
// start-up, in layer order.
void RegisterCombatActorsTypes();
