#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

// The opening of a new game: an alarm and a recorded voice message (Russian for language ID 1,
// English otherwise) sound until the player walks into this object's trigger zone. The zone
// then lets them finish, starts "bg_music_2", marks the opening as heard and saves, so a
// later load begins with the zone disarmed and both background tracks playing.
class AudioScript : public engine::Component {
    FACILITY_COMPONENT(AudioScript, engine::Component)

public:
    // The last one created.
    static engine::Ref<AudioScript> Instance;

    engine::Ref<engine::AudioSource> alarm;
    engine::Ref<engine::AudioSource> message;  // language ID 1
    engine::Ref<engine::AudioSource> message_english;
    engine::Ref<engine::AudioSource> musicOne;  // held for the scene; nothing here plays them
    engine::Ref<engine::AudioSource> musicTwo;

    // Starts the alarm, logs the language ID, then starts the message in that language.
    void PlayMessageAlarm();
    // Switches looping off: each source finishes the pass it is playing, none is cut off.
    void StopMessageAlarm();

    // Logs the entering collider's tag; the player disarms the zone for good.
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Awake() override;
    // Runs after the save is loaded: the opening if it is still due, otherwise silence and a
    // disarmed zone.
    void Start() override;
    void DisarmZone();
    void PlayNamed(const char* sound) const;
};
