/*
 * Turns what the player looks at into a selection, and the use action into a pick-up, a generator
 * feed or a lock attempt. Each Update handles the keys, then CheckIfCanTakeQuestItem casts a ray
 * and fills a selection by the tag it hit, and IsItemInteraction carries the result to the pick-up
 * button and the focus dot. Interaction works on those selections, and DeactivateQuestItemsPick
 * empties them after a pick-up or when the ray finds nothing usable. The rest serves saves: copies
 * of the held items, icons by kind, and hiding quest items the save does not list.
 */
#include "game/items/Inventory.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Outline.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/items/NotImplementedException.h"
#include "game/items/QuestItem.h"
#include "game/localization/LocalizationManager.h"
#include "kit/NotificationHUDManager.h"

engine::Ref<Inventory> Inventory::Instance;

void Inventory::Reflect(engine::Reflector<Inventory>& r) {
    r.Field("PickupButton", &Inventory::PickupButton)
        .Field("InventoryWindow", &Inventory::InventoryWindow)
        .Field("PlayerCamera", &Inventory::PlayerCamera)
        .Field("FocusDot", &Inventory::FocusDot)
        .Field("inventioryMaxSize", &Inventory::inventioryMaxSize)
        .Field("Energy", &Inventory::Energy)
        .Field("SmallGear", &Inventory::SmallGear)
        .Field("BigGear", &Inventory::BigGear)
        .Field("Belt", &Inventory::Belt)
        .Field("Motherboard", &Inventory::Motherboard)
        .Field("BranchPipe", &Inventory::BranchPipe)
        .Field("AccessCardLevel1", &Inventory::AccessCardLevel1)
        .Field("AccessCardLevel2", &Inventory::AccessCardLevel2)
        .Field("AccessCardLevel3", &Inventory::AccessCardLevel3)
        .Method("SetActiveInventoryWindow", &Inventory::SetActiveInventoryWindow)
        .Method("Interaction", &Inventory::Interaction)
        .Method("DeactivateQuestItemsPick", &Inventory::DeactivateQuestItemsPick);
}

namespace {

// Without a LocalizationManager the text is kUndefined, so a notification can still be shown.
std::string LocalizedText(const std::string& key) {
    const LocalizationManager* manager = LocalizationManager::Instance.get();
    return manager ? manager->GetText(key) : LocalizationManager::kUndefined;
}

}  // namespace

void Inventory::Awake() {
    Instance = this;
}

void Inventory::Start() {
    NotificationHUDManager = engine::FindObjectOfType<::NotificationHUDManager>();
    if (!PickupButton) return;
    if (auto* button = PickupButton->GetComponent<engine::Button>()) {
        const engine::Ref<Inventory> self(this);
        pickupListener = button->onClick.AddListener([self] {
            if (self) self->Interaction();
        });
    }
}

// pickupListener stays 0 when Start added no listener, and then there is nothing to remove.
void Inventory::OnDestroy() {
    if (!PickupButton || pickupListener == 0) return;
    if (auto* button = PickupButton->GetComponent<engine::Button>())
        button->onClick.RemoveListener(pickupListener);
}

void Inventory::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::I)) SetActiveInventoryWindow();
    // Not while paused: E also closes a message, and nothing is used under the pause menu.
    if (engine::Input::GetKeyDown(engine::KeyCode::E) && engine::Time::timeScale() > 0)
        Interaction();
    // Comes after the keys, so E acts on the selection made in an earlier frame; the button and
    // the dot below show this frame's.
    CheckIfCanTakeQuestItem();
    if (PickupButton) PickupButton->SetActive(IsItemInteraction);
    ShowFocus();
}

void Inventory::ShowFocus() const {
    if (!FocusDot) return;
    FocusDot->color = IsItemInteraction ? glm::vec4(1.0f, 0.85f, 0.3f, 1.0f) : glm::vec4(1, 1, 1, 0.45f);
    const float size = IsItemInteraction ? 16.0f : 8.0f;
    FocusDot->rectTransform().sizeDelta = {size, size};
}

// The item is in the list before the listeners run, so they can read the updated inventory.
void Inventory::AddItem(std::shared_ptr<InventoryItem> item) {
    InventoryItems.push_back(item);
    onItemAdded.Invoke(item);
}

void Inventory::SetActiveInventoryWindow() {
    if (!InventoryWindow) return;
    InventoryWindow->SetActive(!InventoryWindow->activeInHierarchy());
}

void Inventory::Notify(const std::string& text) const {
    if (NotificationHUDManager) NotificationHUDManager->CreateNotification(text);
}

std::string Inventory::AccessRefusalKey(ItemType card) {
    switch (card) {
        case ItemType::AccessCardLevel1:
            return "LevelAccess1";
        case ItemType::AccessCardLevel2:
            return "LevelAccess2";
        case ItemType::AccessCardLevel3:
            return "LevelAccess3";
        default:
            return {};
    }
}

// Goes through the four selections in turn, not as alternatives: since looking at one kind keeps
// the others, one use can feed the generator and also try a lock.
void Inventory::Interaction() {
    if (QuestItem* item = questItem.get()) {
        // The size is made signed so that a negative limit refuses every pick-up instead of
        // turning into a huge unsigned number. With the default limit of 6, a sixth item is still
        // taken at five held, and the next use reports NoSpace.
        if (static_cast<int64_t>(InventoryItems.size()) < inventioryMaxSize) {
            // An item that gives nothing is reported by itself; it announces no pick-up.
            if (item->PickUp(*this)) {
                Notify(item->ToString() + " " + LocalizedText("AddInv"));
                // Clears every selection, so this use feeds nothing else.
                DeactivateQuestItemsPick();
            }
        } else {
            Notify(LocalizedText("NoSpace"));
        }
    }
    if (GeneratorTarget* target = generator.get()) {
        target->InputItemToGenerator();
        onItemRemoved.Invoke();
    }
    if (DoorLockTarget* target = doorLock.get()) {
        // A false answer means refusal, and required then chooses the message: AccessCardLevel2
        // gives the key LevelAccess2. A kind that is no card gives an empty key and no
        // notification.
        ItemType required{};
        if (!target->DoorAnimate(*this, required))
            if (const std::string key = AccessRefusalKey(required); !key.empty())
                Notify(LocalizedText(key));
    }
    if (CraneConsoleTarget* target = computerForCrane.get()) {
        ItemType required{};
        if (!target->CraneAnimate(*this, required))
            if (const std::string key = AccessRefusalKey(required); !key.empty())
                Notify(LocalizedText(key));
    }
}

void Inventory::CheckIfCanTakeQuestItem() {
    // The order of the tests below matters: the camera is dereferenced to build the ray, and hit
    // is meaningful only after a ray that hits.
    engine::RaycastHit hit;
    // A scene without a camera looks at nothing.
    if (!PlayerCamera ||
        !engine::Physics::Raycast(PlayerCamera->transform().position(),
                                  PlayerCamera->transform().forward(), hit, kLookDistance) ||
        !hit.transform) {
        DeactivateQuestItemsPick();
        return;
    }
    engine::GameObject& target = hit.transform->gameObject();
    // A hit on one kind keeps the selections of the others; only a miss or an untagged
    // object clears them.
    if (target.CompareTag("questItem")) {
        IsItemInteraction = true;
        // With an item already selected the lookup and the outline switch are skipped; they run
        // again only after the selection is emptied.
        if (questItem) return;
        questItem = target.GetComponent<QuestItem>();
        if (questItem && questItem->outline) questItem->outline->SetEnabled(true);
    } else if (target.CompareTag("generator")) {
        IsItemInteraction = true;
        if (generator) return;
        generator = SelectedTarget<GeneratorTarget>::On(target);
        if (generator) generator->SetActiveOutline(true);
    } else if (target.CompareTag("doorlock")) {
        IsItemInteraction = true;
        if (!doorLock) doorLock = SelectedTarget<DoorLockTarget>::On(target);
    } else if (target.CompareTag("cranecomputer")) {
        IsItemInteraction = true;
        if (!computerForCrane) computerForCrane = SelectedTarget<CraneConsoleTarget>::On(target);
    } else {
        DeactivateQuestItemsPick();
    }
}

// Each outline is switched off before its selection is emptied, as afterwards there is no target
// left to call.
void Inventory::DeactivateQuestItemsPick() {
    if (questItem) {
        if (questItem->outline) questItem->outline->SetEnabled(false);
        questItem = nullptr;
        IsItemInteraction = false;
    }
    if (generator) {
        generator->SetActiveOutline(false);
        generator.reset();
        IsItemInteraction = false;
    }
    if (doorLock) {
        doorLock.reset();
        IsItemInteraction = false;
    }
    if (computerForCrane) {
        computerForCrane.reset();
        IsItemInteraction = false;
    }
}

void Inventory::InitializeQuestItemsOnLoad(
    const engine::OrderedMap<std::string, bool>& questItems) {
    // The active items are listed before any is hidden. Hiding an object also makes the objects
    // below it inactive in the hierarchy, so a single pass could skip a nested item that must be
    // hidden itself.
    std::vector<engine::Ref<engine::GameObject>> active;
    for (QuestItem* item : engine::FindObjectsOfType<QuestItem>())
        if (item->gameObject().activeInHierarchy()) active.emplace_back(&item->gameObject());
    for (const auto& object : active)
        if (object && !questItems.Contains(object->name)) object->SetActive(false);
}

// The default branch throws, so a new holdable kind needs a case here as well as a sprite field; a
// field left unset is returned as null.
std::shared_ptr<engine::Sprite> Inventory::GetSpriteByType(ItemType type) const {
    switch (type) {
        case ItemType::Energy:
            return Energy;
        case ItemType::SmallGear:
            return SmallGear;
        case ItemType::BigGear:
            return BigGear;
        case ItemType::Belt:
            return Belt;
        case ItemType::Motherboard:
            return Motherboard;
        case ItemType::BranchPipe:
            return BranchPipe;
        case ItemType::AccessCardLevel1:
            return AccessCardLevel1;
        case ItemType::AccessCardLevel2:
            return AccessCardLevel2;
        case ItemType::AccessCardLevel3:
            return AccessCardLevel3;
        default:
            throw NotImplementedException("Добавь спрайт, пожалуйста");
    }
}

// Null entries are skipped, so the result can be shorter than InventoryItems and positions need
// not match.
std::vector<InventoryItemObject> Inventory::GetConvertedItemsList() const {
    std::vector<InventoryItemObject> converted;
    converted.reserve(InventoryItems.size());
    for (const auto& item : InventoryItems)
        if (item) converted.emplace_back(*item);
    return converted;
}

FACILITY_REGISTER(Inventory)
