#pragma once

// Makes the save controller known to content; called once at start-up, in layer order.
void RegisterPersistenceTypes();
