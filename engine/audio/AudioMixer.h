#pragma once

#include <string>
#include <string_view>

#include "engine/OrderedMap.h"

namespace engine {

// The game's one mixer and its exposed parameters. "MasterVolume" (decibels, 0 = full,
// -80 = silent, at most +20) scales everything the sources play.
class AudioMixer {
public:
    static constexpr const char* kMasterVolume = "MasterVolume";
    static constexpr float kMinDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;

    static AudioMixer& Instance();

    // Sets an exposed parameter, clamped to [-80, 20] dB. False (and a warning) for a name the
    // mixer does not expose or a value that is not a number; nothing changes then.
    bool SetFloat(std::string_view name, float value);
    // Reads an exposed parameter into `value`; false for a name the mixer does not expose.
    bool GetFloat(std::string_view name, float& value) const;
    // Linear gain of "MasterVolume", as the mixer applies it.
    float MasterGain() const;
    // Every parameter back to its default (0 dB).
    void Reset();

private:
    AudioMixer();

    OrderedMap<std::string, float> parameters;
};

}  // namespace engine
