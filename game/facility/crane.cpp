/*
 * Plays two crane sounds through AudioManager2. Crane1 and Crane2 each pass their key through
 * PlayedSound and give the result to Play, which logs an error naming the object and the sound
 * when there is no AudioManager2.
 */
#include "game/facility/crane.h"

#include "engine/Log.h"
#include "engine/Register.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"

namespace {

void Play(const crane& owner, const char* sound) {
    if (AudioManager2::Instance)
        AudioManager2::Instance->Play(sound);
    else
        engine::Log::Error("crane on \"" + owner.gameObject().Path() +
                           "\": no AudioManager2 to play \"" + sound + "\"");
}

}  // namespace

void crane::Crane1() {
    Play(*this, PlayedSound("kran1"));
}

void crane::Crane2() {
    Play(*this, PlayedSound("kran2"));
}

void crane::Reflect(engine::Reflector<crane>& r) {
    r.Method("Crane1", &crane::Crane1).Method("Crane2", &crane::Crane2);
}

FACILITY_REGISTER(crane)
