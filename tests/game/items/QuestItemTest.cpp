/*
 * Follows quest items from their start, through pickup, to the icons drawn in the inventory
 * window. The tests load a scene through the shared fixture, add items to the inventory by direct
 * calls or by its interaction, and read the slots' sprites back. The inventory list is the state
 * they share: slots show it in list order. The window must have been shown, and a frame run,
 * before it follows changes, so the window tests differ mainly in when they toggle it and when
 * items come or go.
 */
#include "ItemsFixture.h"
#include "engine/render/Outline.h"
#include "engine/ui/Image.h"
#include "game/items/InventoryWindow.h"
#include "game/items/QuestItem.h"

namespace {

class QuestItems : public ItemsWorld {
protected:
    // Three quest items off to the side, out of the camera's view.
    void LoadThree() {
        std::string targets;
        const char* items[] = {"Energy", "SmallGear", "Card3"};
        for (int i = 0; i < 3; ++i) {
            if (i) targets += ",\n";
            // The items stand at x = 10, 11 and 12 with z = 0, while the camera looks along +Z
            // from x = 0. It has nothing in view, so the tests call PickUp on an item directly.
            targets += Target(
                "Q" + std::to_string(i), "[" + std::to_string(10 + i) + ", 0, 0]",
                R"({"type": "QuestItem", "item": "items/)" + std::string(items[i]) + R"(.json"})");
        }
        Load(targets);
    }
    QuestItem& Quest(int i) { return *Object("Q" + std::to_string(i)).GetComponent<QuestItem>(); }
    engine::Image& Slot(int i) {
        return *Object("Canvas/Window/Slot" + std::to_string(i)).GetComponent<engine::Image>();
    }
    // A filled slot is opaque white, which leaves the icon untinted; an empty one has no sprite
    // and zero alpha. The ASSERT leaves only this helper, which is enough to keep the sprite from
    // being dereferenced when null.
    void ExpectSlot(int i, const char* icon) {
        SCOPED_TRACE("slot " + std::to_string(i));
        if (icon) {
            ASSERT_TRUE(Slot(i).sprite);
            EXPECT_EQ(Slot(i).sprite->path(), icon);
            EXPECT_EQ(Slot(i).color, glm::vec4(1.0f));
        } else {
            EXPECT_FALSE(Slot(i).sprite);
            EXPECT_EQ(Slot(i).color, glm::vec4(0.0f));
        }
    }
};

TEST_F(QuestItems, StartUntaggedOrMistaggedWithTheirHighlightOff) {
    // Odd starts with a wrong tag and a lit outline; Bare has no tag, outline or item at all. Both
    // must end up in the same state.
    Load(R"({"name": "Odd", "tag": "enemy", "position": [9, 0, 0], "components": [
           {"type": "Outline", "enabled": true}, {"type": "QuestItem", "item": "items/Energy.json"}]},
         {"name": "Bare", "position": [9, 0, 3], "components": [{"type": "QuestItem"}]})");
    for (const char* name : {"Odd", "Bare"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Object(name).tag, "questItem");
        auto* outline = Object(name).GetComponent<engine::Outline>();
        ASSERT_NE(outline, nullptr) << "a quest item brings its highlight";
        EXPECT_FALSE(outline->enabled());
        EXPECT_EQ(Object(name).GetComponent<QuestItem>()->outline.get(), outline);
    }
    Object("Odd").SendMessage("SetActiveOutline", true);
    EXPECT_TRUE(Object("Odd").GetComponent<engine::Outline>()->enabled());
    EXPECT_EQ(Object("Odd").GetComponent<QuestItem>()->ToString(), "Energy cell");
}

TEST_F(QuestItems, PickUpAddsEvenWhenFullAndHidesTheObject) {
    LoadThree();
    // With a limit of 1, the second direct PickUp still brings the list to 2, so PickUp itself
    // does not apply the limit.
    inventory().inventioryMaxSize = 1;
    Quest(0).PickUp(inventory());
    Quest(1).PickUp(inventory());
    EXPECT_EQ(inventory().InventoryItems.size(), 2u);
    EXPECT_FALSE(Object("Q0").activeSelf());
    EXPECT_FALSE(Object("Q1").activeSelf());
}

TEST_F(QuestItems, QuestItemWithoutAnItemStaysIsReportedAndAnnouncesNoPickUp) {
    Load(Target("Bare", "[0, 1, 2]", R"({"type": "QuestItem"})"));
    // The object is straight ahead at camera height, so the first frame has already made it the
    // current quest item. Without that, Interaction would have nothing to refuse.
    ASSERT_TRUE(inventory().questItem);
    inventory().Interaction();
    EXPECT_TRUE(inventory().InventoryItems.empty());
    EXPECT_TRUE(Object("Bare").activeSelf());
    EXPECT_TRUE(world->log().Contains("QuestItem on \"Bare\" has no item to pick up"));
    EXPECT_EQ(Notifications(), std::vector<std::string>{});
}

TEST_F(QuestItems, ShownWindowDrawsEachPickUpInTheNextFreeSlot) {
    LoadThree();
    inventory().SetActiveInventoryWindow();
    // This frame comes before the first pickup so that the window has started. No frame is needed
    // later: a slot is checked right after PickUp returns.
    world->Step();
    ExpectSlot(0, nullptr);
    Quest(0).PickUp(inventory());
    ExpectSlot(0, "sprites/energy.png");
    ExpectSlot(1, nullptr);
    Quest(1).PickUp(inventory());
    ExpectSlot(1, "sprites/gear.png");
    ExpectSlot(2, nullptr);
}

TEST_F(QuestItems, HiddenWindowCatchesUpTheFirstTimeItIsShown) {
    LoadThree();
    Quest(0).PickUp(inventory());
    Quest(2).PickUp(inventory());
    EXPECT_FALSE(Slot(0).sprite) << "a window not yet shown has not subscribed";
    inventory().SetActiveInventoryWindow();
    world->Step();
    ExpectSlot(0, "sprites/energy.png");
    // Only items 0 and 2 were taken, so the card lands in slot 1. Slots go by position in the
    // list, not by object number.
    ExpectSlot(1, "sprites/card3.png");
    ExpectSlot(2, nullptr);
}

TEST_F(QuestItems, IconsCloseUpWhenTheGeneratorTakesAnItem) {
    LoadThree();
    inventory().SetActiveInventoryWindow();
    world->Step();
    for (int i = 0; i < 3; ++i) Quest(i).PickUp(inventory());
    ExpectSlot(2, "sprites/card3.png");
    // The generator takes the second item straight from the list, then the inventory tells
    // the listeners.
    auto& items = inventory().InventoryItems;
    // Erasing index 1 turns energy, gear, card into energy, card. The list must be held by
    // reference, and the slots are not expected to change until the event below is raised.
    items.erase(items.begin() + 1);
    inventory().onItemRemoved.Invoke();
    ExpectSlot(0, "sprites/energy.png");
    ExpectSlot(1, "sprites/card3.png");
    ExpectSlot(2, nullptr);
}

// The usual case: the generator takes parts while the window is hidden. Shown again, it holds
// exactly what is carried.
TEST_F(QuestItems, AWindowShownAgainShowsExactlyTheCarriedItems) {
    LoadThree();
    for (int i = 0; i < 3; ++i) Quest(i).PickUp(inventory());
    inventory().SetActiveInventoryWindow();
    world->Step();
    ExpectSlot(2, "sprites/card3.png");
    // The same call toggles the window, so this one hides it and the next one shows it again.
    inventory().SetActiveInventoryWindow();
    auto& items = inventory().InventoryItems;
    // Drops indexes 0 and 1, leaving only the card, which must then move from slot 2 to slot 0.
    items.erase(items.begin(), items.begin() + 2);
    inventory().onItemRemoved.Invoke();
    inventory().SetActiveInventoryWindow();
    ExpectSlot(0, "sprites/card3.png");
    ExpectSlot(1, nullptr);
    ExpectSlot(2, nullptr);
}

TEST_F(QuestItems, MoreItemsThanSlotsIsReportedWithoutFailing) {
    LoadThree();
    inventory().SetActiveInventoryWindow();
    world->Step();
    // AddItem is used because the scene has only three pickups. The fourth item finds no slot: it
    // is logged, and the third slot keeps its icon.
    for (int i = 0; i < 4; ++i) inventory().AddItem(Item("Energy"));
    ExpectSlot(2, "sprites/energy.png");
    EXPECT_TRUE(
        world->log().Contains("InventoryWindow on \"Canvas/Window\" has 3 slots for 4 items"));
}

}  // namespace
