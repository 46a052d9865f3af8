/*
 * Serves the menu buttons: PlayGame loads the scene one build index after the active one, so the
 * game scene must follow the menu directly.
 */
#include "game/flow/MenuScript.h"

#include "engine/Application.h"
#include "engine/Register.h"
#include "engine/Runtime.h"

void MenuScript::Reflect(engine::Reflector<MenuScript>& r) {
    r.Method("PlayGame", &MenuScript::PlayGame).Method("Quit", &MenuScript::Quit);
}

void MenuScript::PlayGame() {
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex + 1);
    // Replaces whatever time scale was left, such as 0 from a pause.
    engine::Time::SetTimeScale(1);
}

void MenuScript::Quit() {
    engine::Application::Quit();
}

FACILITY_REGISTER(MenuScript)
