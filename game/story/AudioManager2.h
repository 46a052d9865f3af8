#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/story/Sound.h"

// The registry of named sounds: every one-shot effect and the music of the game scene is
// played through it by name. Each scene that plays named sounds carries its own registry.
class AudioManager2 : public engine::Component {
    FACILITY_COMPONENT(AudioManager2, engine::Component)

public:
    // The registry of the running scene.
    static engine::Ref<AudioManager2> Instance;

    std::vector<Sound> sounds;  // editor order; of two entries with one name the first plays

    // Each finds the first entry of that name; an unknown name logs the warning
    // "Sound: <name> not found" and changes nothing.
    // Starts the sound from the beginning, restarting it if it is playing.
    void Play(const std::string& name);
    void Stop(const std::string& name);
    // Keeps it playing, silently.
    void Mute(const std::string& name);
    void Unmute(const std::string& name);

private:
    // A second registry destroys its own object and leaves the first registered; either way
    // every entry gets its own audio source here.
    void Awake() override;
    // Starts the background music.
    void Start() override;
    // The first entry named `name`, or nullptr after logging the warning.
    Sound* Find(const std::string& name);
};
