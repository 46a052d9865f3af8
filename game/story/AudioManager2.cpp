/*
 * Plays sounds by name through audio sources created at run time. Awake registers the instance and
 * turns each configured entry into its own AudioSource; Play, Stop, Mute and Unmute then look the
 * entry up with Find and act on that source. Calls made before Awake may find an entry without a
 * source and do nothing.
 */
#include "game/story/AudioManager2.h"

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "game/story/PlayedSounds.h"

engine::Ref<AudioManager2> AudioManager2::Instance;

void AudioManager2::Reflect(engine::Reflector<AudioManager2>& r) {
    r.Field("sounds", &AudioManager2::sounds)
        .Method("Play", &AudioManager2::Play)
        .Method("Stop", &AudioManager2::Stop)
        .Method("Mute", &AudioManager2::Mute)
        .Method("Unmute", &AudioManager2::Unmute);
}

void AudioManager2::Awake() {
    if (Instance && Instance.get() != this)
        engine::Destroy(gameObject());
    else
        Instance = this;

    for (Sound& sound : sounds) {
        // One source per entry lets sounds overlap, and lets one be stopped or muted without
        // touching the others.
        engine::AudioSource& source = gameObject().AddComponent<engine::AudioSource>();
        // Played only when asked by name, also when the object is switched on again.
        source.playOnAwake = false;
        // The settings are copied once, so later changes to an entry's volume, pitch or loop do
        // not reach its source.
        source.clip = sound.clip;
        source.volume = sound.volume;
        source.pitch = sound.pitch;
        source.loop = sound.loop;
        sound.source = &source;
    }
}

void AudioManager2::Start() {
    if (Instance) Instance->Play(PlayedSound("bg_music_1"));
}

// The pointer returned leads into the `sounds` vector, so it must not be kept across a change to
// that vector.
Sound* AudioManager2::Find(const std::string& name) {
    for (Sound& sound : sounds)
        if (sound.name == name) return &sound;
    engine::Log::Warning("Sound: " + name + " not found");
    return nullptr;
}

void AudioManager2::Play(const std::string& name) {
    if (Sound* sound = Find(name); sound && sound->source) sound->source->Play();
}

void AudioManager2::Stop(const std::string& name) {
    if (Sound* sound = Find(name); sound && sound->source) sound->source->Stop();
}

void AudioManager2::Mute(const std::string& name) {
    if (Sound* sound = Find(name); sound && sound->source) sound->source->mute = true;
}

void AudioManager2::Unmute(const std::string& name) {
    if (Sound* sound = Find(name); sound && sound->source) sound->source->mute = false;
}

FACILITY_REGISTER(AudioManager2)
