#pragma once

// Makes the player's health as the enemies see it known to content; called once at start-up, in
// layer order.
void RegisterCombatTypes();
