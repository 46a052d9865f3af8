/*
 * Counts a part slot as filled while its object is active in the hierarchy, so an inactive parent
 * empties it too.
 */
#include "game/facility/InteractiveGeneratorItem.h"

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "game/items/ItemTypeNames.h"

bool InteractiveGeneratorItem::IsFilled() const {
    return gameObject().activeInHierarchy();
}

void InteractiveGeneratorItem::Reflect(engine::Reflector<InteractiveGeneratorItem>& r) {
    r.Field("ItemType", &InteractiveGeneratorItem::ItemType);
}

FACILITY_REGISTER(InteractiveGeneratorItem)
