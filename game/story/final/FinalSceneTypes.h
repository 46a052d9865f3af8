#pragma once

// Makes the ending cut-scene known to content; called once at start-up, in layer order.
void RegisterFinalSceneTypes();
