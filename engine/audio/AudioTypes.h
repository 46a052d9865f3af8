#pragma once

namespace engine {

// Makes audio sources and the clip loader known to content; called once at start-up, in layer
// order.
void RegisterAudioTypes();

}  // namespace engine
