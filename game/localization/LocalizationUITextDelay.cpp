/*
 * Refreshes a label on each enabling instead of once at start, passing its object and key to the
 * shared label function.
 */
#include "game/localization/LocalizationUITextDelay.h"

#include "engine/Register.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizedLabel.h"

void LocalizationUITextDelay::Reflect(engine::Reflector<LocalizationUITextDelay>& r) {
    r.Field("key", &LocalizationUITextDelay::key).Requires<engine::Text>();
}

void LocalizationUITextDelay::OnEnable() {
    SetLocalizedLabel(gameObject(), key);
}

FACILITY_REGISTER(LocalizationUITextDelay)
