/*
 * Registers the single ad component, AdScript, through its static type.
 */
#include "game/ads/AdsTypes.h"

#include "game/ads/AdScript.h"

void RegisterAdsTypes() {
    AdScript::StaticType();
}
