#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class CanvasGroup;
}

// The losing end of the game: on the player's death it fades to black and silence, then
// reloads the game scene, which resumes from the last save.
class GameFlowManager : public engine::Component {
    FACILITY_COMPONENT(GameFlowManager, engine::Component)

public:
    static constexpr const char* kLoseSceneName = "Game";

    float EndSceneLoadDelay = 3.0f;                           // seconds from death to reload
    engine::Ref<engine::CanvasGroup> EndGameFadeCanvasGroup;  // full-screen black fade

    bool GameIsEnding() const { return gameIsEnding; }
    // The kit's player-death event: starts the fade and schedules the reload.
    void OnPlayerDeath();

private:
    void Start() override;
    void Update() override;

    bool gameIsEnding = false;
    float m_TimeLoadEndGameScene = 0.0f;  // game seconds
};
