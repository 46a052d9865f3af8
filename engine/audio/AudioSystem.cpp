#include "engine/audio/AudioSystem.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace engine {

AudioSystem& AudioSystem::current() {
    return Runtime::Current().GetService<AudioSystem>();
}

void AudioSystem::Register(AudioSource& source) {
    sources.emplace_back(&source);
}

void AudioSystem::OnLateUpdate(float) {
    std::erase_if(sources, [](const Ref<AudioSource>& s) { return !s; });
    voices.clear();
    for (const Ref<AudioSource>& source : sources) source->CollectVoices(voices);
    // Sound runs on real time: a paused game still plays its menu music.
    playback.Update(Runtime::Current().time().unscaledDeltaTime, voices,
                    AudioMixer::Instance().MasterGain());
}

}  // namespace engine
