/*
 * Plays one main clip and any number of overlapping one-shots, each held as a Voice. Awake
 * registers the source with the audio system, Play and PlayOneShot start voices, and CollectVoices
 * hands out pointers to the audible ones after copying the current settings into them. A change to
 * volume, pitch, loop or mute therefore reaches a voice at the next collection, not when it is
 * assigned.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSystem.h"

namespace engine {
// Clips in content ("sounds/door.ogg") load through here; a bad file is a warning and silence.
void RegisterAudioClipLoader() {
    AssetLoaders::Instance().RegisterLoader<AudioClip>(
        [](const std::filesystem::path& file, const std::string& contentPath) {
            return AudioClip::LoadFile(file, contentPath);
        });
}

void AudioSource::Reflect(Reflector<AudioSource>& r) {
    r.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

void AudioSource::Awake() {
    AudioSystem::current().Register(*this, *this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

bool AudioSource::isPlaying() const {
    if (main.IsAudible()) return true;
    return std::any_of(oneShots.begin(), oneShots.end(),
                       [](const Voice& v) { return v.IsAudible(); });
}

float AudioSource::time() const {
    if (!main.clip) return 0.0f;
    return float(main.position / main.clip->SampleRate());
}

void AudioSource::SetTime(float seconds) {
    if (!main.clip) return;
    const double frames = double(std::max(seconds, 0.0f)) * main.clip->SampleRate();
    // The position stops at the last frame: in a clip of 96000 frames at 48000 Hz, 5 s asks for
    // frame 240000 and gets 95999. A clip of no frames gives -1 here, which the next line raises
    // to 0.
    main.position = std::min(frames, double(main.clip->FrameCount()) - 1.0);
    if (main.position < 0) main.position = 0;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on " + gameObject().Path() +
                     ": cannot play while disabled or inactive");
        return;
    }
    // The voice holds its own reference, so assigning another clip to the source leaves the
    // current sound alone until the next Play.
    main.clip = clip;
    main.Start();
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> oneShotClip, const glm::vec3& position,
                                  float volume) {
    if (!oneShotClip) return;
    GameObject& holder = GameObject::Create("One shot audio");
    holder.transform().SetPosition(position);
    auto& source = holder.AddComponent<AudioSource>();
    source.clip = oneShotClip;
    source.volume = volume;
    source.Play();
    Runtime::Current().Destroy(holder, static_cast<float>(oneShotClip->Length()));
}

void AudioSource::Stop() {
    main.Halt();
    oneShots.clear();
    oneShotScales.clear();
}

void AudioSource::Pause() {
    if (main.playing) main.paused = true;
    for (Voice& v : oneShots) v.paused = true;
}

void AudioSource::UnPause() {
    main.paused = false;
    for (Voice& v : oneShots) v.paused = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale) {
    if (!oneShotClip) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on " + gameObject().Path() +
                     ": cannot play a one-shot while disabled or inactive");
        return;
    }
    Voice voice;
    voice.clip = std::move(oneShotClip);
    voice.Start();
    // A voice that did not start is not stored, so both vectors grow together and an index means
    // the same one-shot in each.
    if (!voice.playing) return;
    oneShots.push_back(std::move(voice));
    oneShotScales.push_back(std::max(volumeScale, 0.0f));
}

void AudioSource::CollectVoices(std::vector<Voice*>& out) {
    // Finished one-shots go before pointers are taken below, because erasing moves the elements.
    // Walking backwards keeps the indices still to be visited valid. A paused one-shot stays,
    // since Pause leaves `playing` alone.
    for (size_t i = oneShots.size(); i-- > 0;) {
        if (oneShots[i].playing) continue;
        oneShots.erase(oneShots.begin() + ptrdiff_t(i));
        oneShotScales.erase(oneShotScales.begin() + ptrdiff_t(i));
    }
    main.volume = volume;
    main.pitch = pitch;
    main.loop = loop;
    main.mute = mute;
    if (main.IsAudible()) out.push_back(&main);
    for (size_t i = 0; i < oneShots.size(); ++i) {
        Voice& v = oneShots[i];
        // The source's volume is applied anew each time: 0.5 with a scale of 0.5 gives 0.25.
        // `loop` is not copied, so a looping source does not make its one-shots loop.
        v.volume = volume * oneShotScales[i];
        v.pitch = pitch;
        v.mute = mute;
        if (v.IsAudible()) out.push_back(&v);
    }
}

FACILITY_REGISTER(AudioSource)

}  // namespace engine
