#pragma once

// Makes the first-person kit's components known to content; called once at start-up, in layer
// order.
void RegisterKitTypes();
