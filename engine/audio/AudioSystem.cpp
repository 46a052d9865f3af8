#include "engine/audio/AudioSystem.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

AudioSystem& AudioSystem::current() {
    return Runtime::Current().GetService<AudioSystem>();
}

void AudioSystem::OnLateUpdate(float) {
    std::erase_if(sources, [](const Entry& s) { return !s.component; });
    voices.clear();
    for (const Entry& source : sources) source.collector->CollectVoices(voices);
    // Sound runs on real time: a paused game still plays its menu music.
    playback.Update(Runtime::Current().time().unscaledDeltaTime, voices,
                    AudioMixer::Instance().MasterGain());
}

}  // namespace engine
