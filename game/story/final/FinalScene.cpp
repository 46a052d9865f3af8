/*
 * Carries out the ending step by step: Begin swaps the player's camera for the cut-scene rig and
 * sets the animator's "isFinal", after which the animation calls the cues by their reflected
 * names. The cues switch scene objects through the local SetActive and sounds through Play and
 * Stop. They keep no record of progress, so order and timing rest with the animation. GoToMain
 * leaves the scene.
 */
#include "game/story/final/FinalScene.h"

#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "game/persistence/Saves.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"

engine::Ref<FinalScene> FinalScene::Instance;

namespace {

// Skips an unset reference silently, so one missing object does not stop the rest of a cue.
void SetActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (object) object->SetActive(value);
}

}  // namespace

void FinalScene::Awake() {
    Instance = this;
}

void FinalScene::Begin() {
    SetActive(fadeConvas, true);
    SetActive(cameraPlayer, false);
    if (myAnim) myAnim->SetBool("isFinal", true);
    SetActive(playerCutScene, true);
}

void FinalScene::Update() {
    // Leaves the camera, canvases and rig as they are, unlike Begin.
    if (engine::Input::GetKeyUp(engine::KeyCode::V) && myAnim) myAnim->SetBool("isFinal", true);
}

// Takes any string: the name is checked at compile time by PlayedSound at the call. Without a
// registry the cue is logged and the cut-scene carries on.
void FinalScene::Play(const char* sound) const {
    if (AudioManager2::Instance)
        AudioManager2::Instance->Play(sound);
    else
        engine::Log::Error("FinalScene: no AudioManager2 to play \"" + std::string(sound) + "\"");
}

void FinalScene::Stop(const char* sound) const {
    if (AudioManager2::Instance)
        AudioManager2::Instance->Stop(sound);
    else
        engine::Log::Error("FinalScene: no AudioManager2 to stop \"" + std::string(sound) + "\"");
}

void FinalScene::OnMonster1() {
    SetActive(moster1, true);
}
void FinalScene::OnMonster2() {
    SetActive(moster2, true);
}
void FinalScene::OnMonster3() {
    SetActive(moster3, true);
}
// The first and third monsters scream with each other's voices.
void FinalScene::OnMonster1Scream() {
    Play(PlayedSound("scream_3"));
}
void FinalScene::OnMonster2Scream() {
    Play(PlayedSound("scream_2"));
}
void FinalScene::OnMonster3Scream() {
    Play(PlayedSound("scream_1"));
}
// This second set of screams keeps the numbers straight: ScramM1 plays "scream_1" where
// OnMonster1Scream plays "scream_3".
void FinalScene::ScramM1() {
    Play(PlayedSound("scream_1"));
}
void FinalScene::ScramM2() {
    Play(PlayedSound("scream_2"));
}
void FinalScene::ScramM3() {
    Play(PlayedSound("scream_3"));
}

void FinalScene::OnFinal() {
    // The ending's own sound starts first, then both background tracks are told to stop, whichever
    // of them is playing.
    Play(PlayedSound("final"));
    Stop(PlayedSound("bg_music_1"));
    Stop(PlayedSound("bg_music_2"));
}

void FinalScene::OnScaryMoment1() {
    Play(PlayedSound("scary_moment_1"));
}
void FinalScene::OnScaryMoment2() {
    Play(PlayedSound("scary_moment_2"));
}
void FinalScene::OpenDoor() {
    Play(PlayedSound("open_door"));
}

void FinalScene::OrdaOn() {
    SetActive(ordaAttack, true);
    Play(PlayedSound("vopl"));
}

void FinalScene::FinalMonster() {
    SetActive(finalMonster, true);
}

void FinalScene::JoystickConOff() {
    SetActive(joystickConvas, false);
    SetActive(mosteroff, false);
}

void FinalScene::End() {
    SetActive(end, true);
    SetActive(endBg, true);
}

void FinalScene::GoToMain() {
    // Deleted before the scene change is requested, so the menu does not start with the finished
    // game's file. Without a Saves the error is logged and the return still happens.
    if (Saves::Instanse)
        Saves::Instanse->DeleteSaveFile();
    else
        engine::Log::Error("FinalScene: no Saves to delete the saved game");
    engine::Runtime& runtime = engine::Runtime::Current();
    // Relative to the build order: with this scene at index 2, index 1 loads. Reordering the build
    // changes where this leads, and this scene cannot be the first.
    runtime.LoadScene(runtime.activeScene().buildIndex - 1);
}

// The method strings are what the animation's events call, so renaming one here means changing the
// content too. Begin is not listed: it is started from code, not by name.
void FinalScene::Reflect(engine::Reflector<FinalScene>& r) {
    r.Field("moster1", &FinalScene::moster1)
        .Field("moster2", &FinalScene::moster2)
        .Field("moster3", &FinalScene::moster3)
        .Field("playerCutScene", &FinalScene::playerCutScene)
        .Field("cameraPlayer", &FinalScene::cameraPlayer)
        .Field("joystickConvas", &FinalScene::joystickConvas)
        .Field("fadeConvas", &FinalScene::fadeConvas)
        .Field("ordaAttack", &FinalScene::ordaAttack)
        .Field("finalMonster", &FinalScene::finalMonster)
        .Field("end", &FinalScene::end)
        .Field("endBg", &FinalScene::endBg)
        .Field("mosteroff", &FinalScene::mosteroff)
        .Field("myAnim", &FinalScene::myAnim)
        .Method("OnMonster1", &FinalScene::OnMonster1)
        .Method("OnMonster2", &FinalScene::OnMonster2)
        .Method("OnMonster3", &FinalScene::OnMonster3)
        .Method("OnMonster1Scream", &FinalScene::OnMonster1Scream)
        .Method("OnMonster2Scream", &FinalScene::OnMonster2Scream)
        .Method("OnMonster3Scream", &FinalScene::OnMonster3Scream)
        .Method("ScramM1", &FinalScene::ScramM1)
        .Method("ScramM2", &FinalScene::ScramM2)
        .Method("ScramM3", &FinalScene::ScramM3)
        .Method("OnFinal", &FinalScene::OnFinal)
        .Method("OnScaryMoment1", &FinalScene::OnScaryMoment1)
        .Method("OnScaryMoment2", &FinalScene::OnScaryMoment2)
        .Method("OpenDoor", &FinalScene::OpenDoor)
        .Method("OrdaOn", &FinalScene::OrdaOn)
        .Method("FinalMonster", &FinalScene::FinalMonster)
        .Method("JoystickConOff", &FinalScene::JoystickConOff)
        .Method("End", &FinalScene::End)
        .Method("GoToMain", &FinalScene::GoToMain);
}

FACILITY_REGISTER(FinalScene)
