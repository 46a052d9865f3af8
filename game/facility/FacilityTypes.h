#pragma once

// Makes the generator, the checklist, the doors and the crane known to content; called once at
// start-up, in layer order.
void RegisterFacilityTypes();
