/*
 * Converts between a linear volume level and the mixer's decibels, in both directions.
 */
#include "kit/AudioUtility.h"

#include <cmath>

#include "engine/audio/AudioMixer.h"

void AudioUtility::SetMasterVolume(float value) {
    // The logarithm of 0 is minus infinity, hence the floor; 0.1 gives -20 dB.
    if (value <= 0) value = 0.001f;
    engine::AudioMixer::Instance().SetFloat(engine::AudioMixer::kMasterVolume,
                                            20.0f * std::log10(value));
}

float AudioUtility::GetMasterVolume() {
    float decibels = 0;
    engine::AudioMixer::Instance().GetFloat(engine::AudioMixer::kMasterVolume, decibels);
    return std::pow(10.0f, decibels / 20.0f);
}
