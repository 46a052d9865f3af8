/*
 * Adds the audio service, the AudioSource type and the clip loader to the engine's registries.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/ServiceTypes.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

void RegisterAudioTypes() {
    ServiceTypes::Instance().Add<AudioSystem>();
    AudioSource::StaticType();
    RegisterAudioClipLoader();
}

}  // namespace engine
