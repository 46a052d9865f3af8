#pragma once

// Makes the inventory, quest items and the inventory window known to content; called once at
// start-up, in layer order.
void RegisterItemsTypes();
