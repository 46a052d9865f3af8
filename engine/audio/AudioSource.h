#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Voice.h"

namespace engine {

// Plays a clip on its object: music, alarms, voices, the one-shot effects of a monster. Sources
// play in real time through the one mixer, so they keep sounding while the game is paused, and
// without an audio device they still finish on time. A source on an object that is switched
// off stops.
class AudioSource : public Component, public AudioSystem::VoiceCollector {
    FACILITY_COMPONENT(AudioSource, Component)

public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;      // 0 to 1
    float pitch = 1.0f;       // playback speed
    bool loop = false;        // switching it off lets the current pass finish
    bool mute = false;        // keeps playing, silently
    bool playOnAwake = true;  // plays `clip` each time the source is enabled

    // True while the clip or a one-shot is sounding (not while paused).
    bool isPlaying() const;
    // Position in the clip, in seconds.
    float time() const;
    void SetTime(float seconds);

    // Starts `clip` from the beginning; restarts it if it is already playing.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShotClip` once over whatever this source plays, at volume × volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale = 1.0f);

    // Plays `oneShotClip` once from a new object at `position` that removes itself when the
    // clip ends, so the sound outlives a source that is stopped or removed right after.
    static void PlayClipAtPoint(std::shared_ptr<AudioClip> oneShotClip, const glm::vec3& position,
                                float volume = 1.0f);

    // For the audio system: this frame's sounding voices, with the source's settings applied.
    void CollectVoices(std::vector<Voice*>& out) override;

private:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    Voice main;
    std::vector<Voice> oneShots;
    std::vector<float> oneShotScales;  // beside oneShots, one each
};

// Teaches the asset database to read sound clips.
void RegisterAudioClipLoader();

}  // namespace engine
