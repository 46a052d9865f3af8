#pragma once

// Makes the named sound registry, the opening and the scare volumes known to content; called once
// at start-up, in layer order.
void RegisterStoryTypes();
