/*
 * Replaces the listeners of its object's button with one that calls Restart on Saves.
 */
#include "game/flow/RestartButton.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/ui/Button.h"
#include "game/persistence/Saves.h"

void RestartButton::Reflect(engine::Reflector<RestartButton>&) {}

void RestartButton::Start() {
    restartButton = GetComponent<engine::Button>();
    if (!restartButton) {
        engine::Log::Error("RestartButton on \"" + gameObject().Path() + "\" has no button");
        return;
    }
    // Must come before AddListener, or it would drop the new listener too.
    restartButton->onClick.RemoveAllListeners();
    // Saves is looked up at the click, not in Start, and may be missing.
    restartButton->onClick.AddListener([] {
        if (Saves::Instanse) Saves::Instanse->Restart();
    });
}

FACILITY_REGISTER(RestartButton)
