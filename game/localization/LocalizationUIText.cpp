/*
 * Fills a label from its key at start and again whenever GetText is invoked, which reflection
 * offers by name; the object is required to have a Text.
 */
#include "game/localization/LocalizationUIText.h"

#include "engine/Register.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizedLabel.h"

void LocalizationUIText::Reflect(engine::Reflector<LocalizationUIText>& r) {
    r.Field("key", &LocalizationUIText::key)
        .Method("GetText", &LocalizationUIText::GetText)
        .Requires<engine::Text>();
}

void LocalizationUIText::Start() {
    GetText();
}

void LocalizationUIText::GetText() {
    SetLocalizedLabel(gameObject(), key);
}

FACILITY_REGISTER(LocalizationUIText)
