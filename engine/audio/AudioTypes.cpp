#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"

namespace engine {

void RegisterAudioTypes() {
    AudioSource::StaticType();
    RegisterAudioClipLoader();
}

}  // namespace engine
