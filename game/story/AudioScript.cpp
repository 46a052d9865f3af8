/*
 * Runs the opening of a new game: an alarm and a spoken message that play until the player enters
 * this object's trigger zone. Start reads isMessageAudio from the live save record and either
 * plays the opening or silences it, disarms the zone and goes straight to the later music.
 * OnTriggerEnter makes the same change during play, then clears the flag and saves, so the opening
 * is not repeated after a reload. The record must therefore be loaded before Start runs.
 */
#include "game/story/AudioScript.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "game/localization/LocalizationManager.h"
#include "game/persistence/Saves.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"

engine::Ref<AudioScript> AudioScript::Instance;

namespace {

// The value of currentLanguageID() that selects `message`; any other id gets `message_english`.
constexpr int kRussian = 1;

void Stop(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->Stop();
}

// Clearing `loop` lets the current pass play to its end, whereas Stop cuts the sound at once.
void EndLooping(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->loop = false;
}

}  // namespace

void AudioScript::Reflect(engine::Reflector<AudioScript>& r) {
    r.Field("alarm", &AudioScript::alarm)
        .Field("message", &AudioScript::message)
        .Field("message_english", &AudioScript::message_english)
        .Field("musicOne", &AudioScript::musicOne)
        .Field("musicTwo", &AudioScript::musicTwo)
        .Method("PlayMessageAlarm", &AudioScript::PlayMessageAlarm)
        .Method("StopMessageAlarm", &AudioScript::StopMessageAlarm)
        .Requires<engine::BoxCollider>();
}

void AudioScript::Awake() {
    Instance = this;
}

void AudioScript::Start() {
    if (!Saves::Instanse) {
        engine::Log::Error("AudioScript on \"" + gameObject().Path() +
                           "\": no Saves in the scene; the opening cannot tell a new game");
        return;
    }
    if (Saves::Instanse->saveData.isMessageAudio) {
        PlayMessageAlarm();
        return;
    }
    Stop(alarm);
    Stop(message);
    Stop(message_english);
    // The opening counts as heard already, so walking through the zone must not restart the music
    // or save again.
    DisarmZone();
    PlayNamed(PlayedSound("bg_music_2"));
}

void AudioScript::PlayMessageAlarm() {
    // Started before the language is looked up, so the alarm sounds even when no voice message can
    // be chosen.
    if (alarm) alarm->Play();
    if (!LocalizationManager::Instance) {
        engine::Log::Error("AudioScript on \"" + gameObject().Path() +
                           "\": no LocalizationManager; no language for the voice message");
        return;
    }
    const int language = LocalizationManager::Instance->currentLanguageID();
    engine::Log::Info(std::to_string(language));
    const engine::Ref<engine::AudioSource>& voice =
        language == kRussian ? message : message_english;
    if (voice) voice->Play();
}

// All three are handled, whichever voice was chosen, so the language need not be looked up again.
void AudioScript::StopMessageAlarm() {
    EndLooping(alarm);
    EndLooping(message);
    EndLooping(message_english);
}

void AudioScript::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Info(other.tag());
    if (other.tag() != "Player") return;
    StopMessageAlarm();
    // Disabling the collider makes this a one-time event; otherwise each return to the zone would
    // restart the music and overwrite the save.
    DisarmZone();
    PlayNamed(PlayedSound("bg_music_2"));
    if (!Saves::Instanse) {
        engine::Log::Error("AudioScript on \"" + gameObject().Path() +
                           "\": no Saves in the scene; the opening is not marked as heard");
        return;
    }
    // Cleared before Save so that the file holds the new value. If Save refuses or fails, the flag
    // still stays cleared in the live record, but a later Load brings back the file's value.
    Saves::Instanse->saveData.isMessageAudio = false;
    Saves::Instanse->Save();
}

void AudioScript::DisarmZone() {
    if (auto* zone = GetComponent<engine::BoxCollider>()) zone->SetEnabled(false);
}

void AudioScript::PlayNamed(const char* sound) const {
    if (AudioManager2::Instance)
        AudioManager2::Instance->Play(sound);
    else
        engine::Log::Error("AudioScript on \"" + gameObject().Path() +
                           "\": no AudioManager2 to play \"" + sound + "\"");
}

FACILITY_REGISTER(AudioScript)
