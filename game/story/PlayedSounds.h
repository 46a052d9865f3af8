#pragma once

#include <string_view>

// Every name the game's code plays or stops through the sound registry (AudioManager2). Code
// names a registry sound only through PlayedSound, and `facility --check-content` asks the
// shipped registry for each of these: a sound the code plays cannot be missing unseen.
inline constexpr std::string_view kPlayedSounds[] = {
    "pickup",     "open_door",      "kran1",          "kran2",  "scream_1",
    "scream_2",   "scream_3",       "final",          "vopl",   "bg_music_1",
    "bg_music_2", "scary_moment_1", "scary_moment_2", "scream", "scream_hi"};

// `name` as the registry knows it. Only a name of kPlayedSounds builds: code cannot play a
// sound the content check does not look for.
consteval const char* PlayedSound(std::string_view name) {
    for (const std::string_view listed : kPlayedSounds)
        if (listed == name) return listed.data();
    throw "a sound the code plays must be listed in kPlayedSounds";
}
