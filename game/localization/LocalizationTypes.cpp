/*
 * Calls StaticType on the language manager first, then on the two label components that take their
 * texts from it.
 */
#include "game/localization/LocalizationTypes.h"

#include "game/localization/LocalizationManager.h"
#include "game/localization/LocalizationUIText.h"
#include "game/localization/LocalizationUITextDelay.h"

void RegisterLocalizationTypes() {
    LocalizationManager::StaticType();
    LocalizationUIText::StaticType();
    LocalizationUITextDelay::StaticType();
}
