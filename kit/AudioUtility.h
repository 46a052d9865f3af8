#pragma once

// The kit's volume helper over the game's one mixer.
class AudioUtility {
public:
    // Sets the mixer's "MasterVolume" to the linear level `value` (1 = full), as decibels;
    // 0 or below counts as 0.001 (-60 dB).
    static void SetMasterVolume(float value);
    // The linear level "MasterVolume" stands at.
    static float GetMasterVolume();
};
