/*
 * Holds the exposed parameters in decibels and turns the master volume into a linear gain on
 * request. The constructor fills the table through Reset, and SetFloat only changes entries it
 * finds, so the set of names stays the one Reset made.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/audio/SoundMixer.h"

namespace engine {

AudioMixer::AudioMixer() {
    Reset();
}

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

void AudioMixer::Reset() {
    parameters.clear();
    parameters.Set(kMasterVolume, 0.0f);
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    const auto it = parameters.find(std::string(name));
    if (it == parameters.end()) {
        Log::Warning("AudioMixer: no exposed parameter named \"" + std::string(name) + "\"");
        return false;
    }
    // NaN has to be refused before the clamp: both comparisons in std::clamp are false for it, so
    // it would be stored unchanged.
    if (std::isnan(value)) {
        Log::Warning("AudioMixer: \"" + std::string(name) +
                     "\" set to a value that is not a number");
        return false;
    }
    it->second = std::clamp(value, kMinDecibels, kMaxDecibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const auto it = parameters.find(std::string(name));
    if (it == parameters.end()) return false;
    value = it->second;
    return true;
}

float AudioMixer::MasterGain() const {
    return DecibelsToGain(parameters.at(kMasterVolume));
}

}  // namespace engine
