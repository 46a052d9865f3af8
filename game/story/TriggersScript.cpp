/*
 * Decides what happens when a collider enters a scare volume, from two tags: the entering object's
 * and, for the player, the volume's own. The player's entry goes through StartRunning and a
 * figure's through RemoveWith; once the effect has happened, Destroy removes the volume's whole
 * game object.
 */
#include "game/story/TriggersScript.h"

#include <string>

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"

void TriggersScript::Reflect(engine::Reflector<TriggersScript>& r) {
    r.Field("monster1", &TriggersScript::monster1)
        .Field("monster2", &TriggersScript::monster2)
        .Field("monster3", &TriggersScript::monster3)
        .Method("Destroy", &TriggersScript::Destroy);
}

void TriggersScript::OnTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.tag();
    engine::Log::Info(tag);
    const bool player = tag == "Player";
    if (player && CompareTag("monster_1_trigger")) {
        // A figure that cannot run leaves the volume in place, so the player's next entry tries
        // again.
        if (StartRunning(monster1, "monster1", PlayedSound("scary_moment_1"))) Destroy();
    }
    if (player && CompareTag("monster_2_trigger")) {
        if (StartRunning(monster2, "monster2", PlayedSound("scary_moment_2"))) Destroy();
    }
    if (tag == "Monster_1") RemoveWith(monster1, "monster1");
    if (tag == "Monster_2") {
        // A missing third figure is only logged: the second one and this volume are still removed.
        if (monster3)
            monster3->SetActive(true);
        else
            Missing("monster3");
        RemoveWith(monster2, "monster2");
    }
}

void TriggersScript::Destroy() {
    engine::Runtime::Current().Destroy(gameObject());
}

bool TriggersScript::StartRunning(const engine::Ref<engine::GameObject>& figure, const char* field,
                                  const char* sting) {
    // An unset figure and one without an animator both give null here, hence the wording in
    // Missing.
    engine::Animator* animator = figure ? figure->GetComponent<engine::Animator>() : nullptr;
    if (!animator) {
        Missing(field);
        return false;
    }
    animator->SetBool("isRun", true);
    // Without a registry only the sound is lost; the figure runs and the result stays true.
    if (AudioManager2::Instance)
        AudioManager2::Instance->Play(sting);
    else
        engine::Log::Error("TriggersScript on \"" + gameObject().Path() +
                           "\": no AudioManager2 to play \"" + sting + "\"");
    return true;
}

void TriggersScript::RemoveWith(const engine::Ref<engine::GameObject>& figure, const char* field) {
    // Removes the object held in the field, not the collider that entered.
    if (figure)
        engine::Runtime::Current().Destroy(*figure);
    else
        Missing(field);
    Destroy();
}

void TriggersScript::Missing(const char* field) const {
    engine::Log::Error("TriggersScript on \"" + gameObject().Path() + "\": " + field +
                       " is not set in the scene (or has no animator to run)");
}

FACILITY_REGISTER(TriggersScript)
