#pragma once

namespace engine {

// Makes animators, clip animations and the loaders of clips and controllers known to content;
// called once at start-up, in layer order.
void RegisterAnimationTypes();

}  // namespace engine
