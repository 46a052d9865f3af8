#pragma once

namespace engine {

// Makes the core's components (transforms, outlines) and its asset loaders (texts, pictures,
// templates) known to content; called once at start-up, in layer order.
void RegisterCoreTypes();

}  // namespace engine
