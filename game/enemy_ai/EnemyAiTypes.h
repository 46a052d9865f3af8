#pragma once

// Makes the enemies, their sensors, waypoints and configuration known to content; called once at
// start-up, in layer order.
void RegisterEnemyAiTypes();
