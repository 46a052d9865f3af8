#pragma once

// Makes the player's and the enemies' health known to content; called once at start-up, in
// layer order.
void RegisterCombatTypes();
