/*
 * Runs a collectable from level object to carried item. Awake tags it, Start finds its outline and
 * switches it off, and PickUp hands the shared definition to the holder before hiding the object.
 */
#include "game/items/QuestItem.h"

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/render/Outline.h"
#include "game/items/ItemHolder.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"

void QuestItem::Reflect(engine::Reflector<QuestItem>& r) {
    r.Field("item", &QuestItem::item)
        .Method("SetActiveOutline", &QuestItem::SetActiveOutline)
        .Requires<engine::Outline>();
}

void QuestItem::Awake() {
    gameObject().tag = "questItem";
}

void QuestItem::Start() {
    outline = GetComponent<engine::Outline>();
    if (outline) outline->SetEnabled(false);
}

bool QuestItem::PickUp(ItemHolder& inventory) {
    if (!item) {
        // Nothing to give: leave the object in the level rather than carry an empty item.
        engine::Log::Error("QuestItem on \"" + gameObject().Path() + "\" has no item to pick up");
        return false;
    }
    inventory.AddItem(item);
    // Sound is optional: with no audio manager the pick-up still succeeds.
    if (AudioManager2* audio = AudioManager2::Instance.get()) audio->Play(PlayedSound("pickup"));
    gameObject().SetActive(false);
    return true;
}

void QuestItem::SetActiveOutline(bool activate) {
    // Does nothing before Start has found the outline, or when the object has none.
    if (outline) outline->SetEnabled(activate);
}

std::string QuestItem::ToString() const {
    return item ? item->Name : std::string();
}

FACILITY_REGISTER(QuestItem)
