/*
 * Turns the player's death into a timed ending: OnPlayerDeath fixes the load time once, then
 * Update drives the fade and the master volume from it until the scene loads.
 */
#include "kit/GameFlowManager.h"

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "kit/AudioUtility.h"

void GameFlowManager::Reflect(engine::Reflector<GameFlowManager>& r) {
    r.Field("EndSceneLoadDelay", &GameFlowManager::EndSceneLoadDelay)
        .Field("EndGameFadeCanvasGroup", &GameFlowManager::EndGameFadeCanvasGroup);
}

void GameFlowManager::Start() {
    // An earlier death's fade leaves the shared mixer near silent; this restores it.
    AudioUtility::SetMasterVolume(1);
}

void GameFlowManager::OnPlayerDeath() {
    // A second death call must not push the load back.
    if (gameIsEnding) return;
    gameIsEnding = true;
    if (EndGameFadeCanvasGroup) EndGameFadeCanvasGroup->gameObject().SetActive(true);
    m_TimeLoadEndGameScene = engine::Time::time() + EndSceneLoadDelay;
}

void GameFlowManager::Update() {
    if (!gameIsEnding) return;
    const float now = engine::Time::time();
    // A delay of 0 or less would divide by zero: the fade is then complete at once.
    const float timeRatio =
        EndSceneLoadDelay > 0 ? 1.0f - (m_TimeLoadEndGameScene - now) / EndSceneLoadDelay : 1.0f;
    if (EndGameFadeCanvasGroup) EndGameFadeCanvasGroup->alpha = timeRatio;
    // With a delay of 3 and death at 10 s, 11.5 s gives a ratio of 0.5. The last frame can pass 1;
    // SetMasterVolume then raises the negative level to its floor.
    AudioUtility::SetMasterVolume(1.0f - timeRatio);
    if (now < m_TimeLoadEndGameScene) return;
    engine::SceneManager::LoadScene(kLoseSceneName);
    gameIsEnding = false;
}

FACILITY_REGISTER(GameFlowManager)
