#pragma once

// Makes the on-screen controls known to content; called once at start-up, in layer order.
void RegisterControlsTypes();
