#pragma once

// Makes the menu, the level loader and the restart button known to content; called once at
// start-up, in layer order.
void RegisterFlowTypes();
