/*
 * Asks for the cut-scene component's static type, so content can name it.
 */
#include "game/story/final/FinalSceneTypes.h"

#include "game/story/final/FinalScene.h"

void RegisterFinalSceneTypes() {
    FinalScene::StaticType();
}
