#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Service.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioPlayback.h"

namespace engine {

// Plays every audio source of the running game. Each frame, after LateUpdate, the real time
// that passed is mixed for them at the mixer's "MasterVolume" into the device, or, with no
// device, simply lets pass, so clips end on time either way.
class AudioSystem : public Service {
public:
    // What the system gathers each frame's sounding voices from (the audio sources).
    class VoiceCollector {
    public:
        virtual void CollectVoices(std::vector<Voice*>& out) = 0;

    protected:
        ~VoiceCollector() = default;
    };

    // The running runtime's audio system (created on first use).
    static AudioSystem& current();

    // The output to play on (the platform opens it); null plays silently.
    void SetDevice(std::unique_ptr<AudioDevice> device) { playback.SetDevice(std::move(device)); }
    bool HasDevice() const { return playback.HasDevice(); }

    // Sources sign in when created; destroyed ones (their component gone) drop out by themselves.
    void Register(Component& source, VoiceCollector& voices) {
        sources.push_back({&source, &voices});
    }

    void OnLateUpdate(float dt) override;

private:
    AudioPlayback playback;
    struct Entry {
        Ref<Component> component;  // goes null when the source is destroyed
        VoiceCollector* collector;
    };
    std::vector<Entry> sources;
    std::vector<Voice*> voices;
};

}  // namespace engine
