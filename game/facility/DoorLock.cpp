/*
 * Handles one use of a door: first the explanation due once per game, then the card check, then
 * the animation and its sound. The flag for the explanation lives in the save data, shared by all
 * doors, so whichever door is tried first uses it up.
 */
#include "game/facility/DoorLock.h"

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/animation/Animator.h"
#include "game/facility/CardAccess.h"
#include "game/items/ItemTypeNames.h"
#include "game/localization/LocalizationManager.h"
#include "game/persistence/Saves.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"
#include "kit/InGameMenuManager.h"

void DoorLock::Start() {
    gameObject().tag = "doorlock";
}

bool DoorLock::DoorAnimate(Inventory& inventory, ItemType& accessCardType) {
    accessCardType = AccessCartToOpenDoor;
    // Without Saves the use ends here, even for a free door or a player holding the card.
    if (!Saves::Instanse) {
        engine::Log::Error("DoorLock on \"" + gameObject().Path() + "\": no Saves in the scene");
        return false;
    }
    // The explanation comes with the first door of a game, whether or not it opens.
    SaveData& saveData = Saves::Instanse->saveData;
    if (saveData.IsNeedMessageDoor) {
        // Cleared whether or not the message can be shown, so a missing menu manager is logged
        // once and not at each use.
        saveData.IsNeedMessageDoor = false;
        Message = LocalizationManager::Instance
                      ? LocalizationManager::Instance->GetText("FirstDoorOpen")
                      : LocalizationManager::kUndefined;
        if (InGameMenuManager::Instance)
            InGameMenuManager::Instance->ShowMessageCanvas(Message);
        else
            engine::Log::Error("DoorLock on \"" + gameObject().Path() +
                               "\": no InGameMenuManager to show the first-door message");
    }

    if (!HoldsCard(inventory, AccessCartToOpenDoor)) return false;
    engine::Animator* animator = DoorAnimator.get();
    if (!animator) return false;
    // The door keeps no state of its own: it inverts the animator's value, so false becomes true
    // on one use and false again on the next.
    animator->SetBool("isOpen", !animator->GetBool("isOpen"));
    // The door has already moved, so a missing sound is only logged and the use still succeeds.
    if (AudioManager2::Instance)
        AudioManager2::Instance->Play(PlayedSound("open_door"));
    else
        engine::Log::Error("DoorLock on \"" + gameObject().Path() +
                           "\": no AudioManager2 to play \"open_door\"");
    return true;
}

void DoorLock::Reflect(engine::Reflector<DoorLock>& r) {
    r.Field("AccessCartToOpenDoor", &DoorLock::AccessCartToOpenDoor)
        .Field("DoorAnimator", &DoorLock::DoorAnimator);
}

FACILITY_REGISTER(DoorLock)
