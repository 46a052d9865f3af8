/*
 * Binds a sound's editable fields to their content names, leaving out `source`, which is made at
 * run time.
 */
#include "game/story/Sound.h"

#include "engine/Register.h"
#include "engine/audio/AudioClip.h"

void Sound::Reflect(engine::Reflector<Sound>& r) {
    r.Field("name", &Sound::name)
        .Field("clip", &Sound::clip)
        .Field("loop", &Sound::loop)
        .Field("pitch", &Sound::pitch)
        .Field("volume", &Sound::volume);
}
