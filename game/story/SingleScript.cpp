/*
 * Plays the door sound through the named sound registry when content calls OnScript by its
 * reflected name, provided the save data is present and still marks a first start.
 */
#include "game/story/SingleScript.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "game/persistence/Saves.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"

void SingleScript::Reflect(engine::Reflector<SingleScript>& r) {
    r.Method("OnScript", &SingleScript::OnScript);
}

void SingleScript::OnScript() {
    if (!Saves::Instanse) {
        engine::Log::Error("SingleScript on \"" + gameObject().Path() +
                           "\": no Saves in the scene");
        return;
    }
    // Read at each call, so the sound stops coming once the flag is cleared.
    if (!Saves::Instanse->saveData.isFirstStart) return;
    if (AudioManager2::Instance)
        AudioManager2::Instance->Play(PlayedSound("open_door"));
    else
        engine::Log::Error("SingleScript on \"" + gameObject().Path() +
                           "\": no AudioManager2 to play \"open_door\"");
}

FACILITY_REGISTER(SingleScript)
