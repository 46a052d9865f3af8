#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/animation/Animator.h"

// The ending cut-scene: the objects it switches on and off and one cue per moment, called by
// name from the cut-scene's animation. Repairing the generator starts it.
class FinalScene : public engine::Component {
    FACILITY_COMPONENT(FinalScene, engine::Component)

public:
    // The last one created.
    static engine::Ref<FinalScene> Instance;

    engine::Ref<engine::GameObject> moster1;
    engine::Ref<engine::GameObject> moster2;
    engine::Ref<engine::GameObject> moster3;
    engine::Ref<engine::GameObject> playerCutScene;  // shown when the cut-scene starts
    engine::Ref<engine::GameObject> cameraPlayer;    // hidden when the cut-scene starts
    engine::Ref<engine::GameObject> joystickConvas;
    engine::Ref<engine::GameObject> fadeConvas;  // shown when the cut-scene starts
    engine::Ref<engine::GameObject> ordaAttack;
    engine::Ref<engine::GameObject> finalMonster;
    engine::Ref<engine::GameObject> end;
    engine::Ref<engine::GameObject> endBg;
    engine::Ref<engine::GameObject> mosteroff;  // the ladders switch it on, the ending off
    // Its bool "isFinal" starts the cut-scene animation.
    engine::Ref<engine::Animator> myAnim;

    // Starts the cut-scene, all in this frame: shows the fade canvas, hides the player's
    // camera, sets "isFinal" and shows the cut-scene rig. Unset objects are skipped.
    void Begin();

    // Cues, called by the cut-scene's animation events.
    void OnMonster1();
    void OnMonster2();
    void OnMonster3();
    void OnMonster1Scream();
    void OnMonster2Scream();
    void OnMonster3Scream();
    void ScramM1();
    void ScramM2();
    void ScramM3();
    void OnFinal();
    void OnScaryMoment1();
    void OnScaryMoment2();
    void OpenDoor();
    void OrdaOn();
    void FinalMonster();
    void JoystickConOff();
    void End();
    // Deletes the saved game and returns to the scene before this one in the build (the menu).
    void GoToMain();

private:
    void Awake() override;
    // V released: a desktop shortcut that only starts the animation.
    void Update() override;

    void Play(const char* sound) const;
    void Stop(const char* sound) const;
};
