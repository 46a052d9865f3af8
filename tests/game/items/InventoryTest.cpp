/*
 * Checks what the player's look ray selects, what the use action does with the selection, and
 * which quest items stay visible after a restore. Tests load targets around a fixed camera, turn
 * it with Look, step frames, and read the inventory's selection fields, outlines, pickup button
 * and notifications. Within one frame the use action comes before the ray, so a key press acts on
 * what an earlier frame selected, and the ray then selects afresh.
 */
#include "ItemsFixture.h"
#include "engine/render/Outline.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/items/QuestItem.h"

namespace {

using engine::KeyCode;

// Quest items in front of the camera: A straight ahead, B 45 degrees to the right.
std::string QuestItemAt(const std::string& name, const std::string& position,
                        const std::string& item = "Energy", bool active = true) {
    // The item argument is a file name without folder or extension: "Energy" becomes
    // items/Energy.json. The active flag goes to the whole object, collider included.
    return ItemsWorld::Target(
        name, position, R"({"type": "QuestItem", "item": "items/)" + item + R"(.json"})", active);
}
// The camera stands at [0, 1, 0] and looks along +z when unturned, so this point is 2 units ahead
// at eye height.
const char* kAhead = "[0, 1, 2]";
// Equal offsets of 2 in x and z put it at exactly 45 degrees, out of the unturned ray's way.
const char* kRight45 = "[2, 1, 2]";

// Adds shortcuts for selection state on top of the items world. Load must have run before they are
// used, since they look objects up in the current scene.
class LookRay : public ItemsWorld {
protected:
    QuestItem& Quest(const std::string& name) { return *Object(name).GetComponent<QuestItem>(); }
    // The scene text lists no Outline, so this relies on one having been added at run time by the
    // time it is asked.
    bool Highlighted(const std::string& name) {
        return Object(name).GetComponent<engine::Outline>()->enabled();
    }
    bool ButtonShown() { return Object("Canvas/Pickup").activeSelf(); }
    // Adds the same shared definition again and again; duplicates are not merged, so each one
    // counts towards the limit.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) inventory().AddItem(Item("SmallGear"));
    }
    // E down in one frame, up in the next.
    void Use() {
        // The second frame releases the key, so a following Use counts as a new press. The ray
        // also runs in both frames, so checks after Use see the selection made after the action.
        world->input().Tap(KeyCode::E);
        world->Step(2);
    }
};

// Six items are the limit. A refusal must leave the object, its outline and the selection alone,
// so that the player can try again after making room.
TEST_F(LookRay, FullInventoryRefusesThePickUpAndKeepsTheItemSelected) {
    Load(QuestItemAt("A", kAhead));
    Fill(6);
    world->Step();
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(Highlighted("A"));
    Use();
    EXPECT_EQ(Notifications(), std::vector<std::string>{"Inventory full"});
    EXPECT_TRUE(Object("A").activeSelf());
    EXPECT_TRUE(Highlighted("A"));
    EXPECT_EQ(inventory().questItem.get(), &Quest("A"));
    EXPECT_EQ(inventory().InventoryItems.size(), 6u);
}

TEST_F(LookRay, PickUpBelowTheLimitAddsNotifiesHidesAndClearsTheButton) {
    // The audio manager gets no sounds, so a request for one leaves a "not found" line in the log,
    // and that line proves the request.
    Load(QuestItemAt("A", kAhead) +
         R"(, {"name": "Sounds", "components": [{"type": "AudioManager2"}]})");
    // With five held there is room for exactly one more, so this is the last pick-up that
    // succeeds.
    Fill(5);
    world->Step();
    ASSERT_TRUE(ButtonShown());
    Use();
    EXPECT_EQ(Notifications(), std::vector<std::string>{"Energy cell picked up"});
    ASSERT_EQ(inventory().InventoryItems.size(), 6u);
    EXPECT_EQ(inventory().InventoryItems.back(), Item("Energy"));
    EXPECT_FALSE(Object("A").activeSelf());
    EXPECT_FALSE(inventory().questItem);
    EXPECT_FALSE(inventory().IsItemInteraction);
    EXPECT_FALSE(ButtonShown()) << "the ray of the same frame finds nothing behind";
    EXPECT_TRUE(world->log().Contains("Sound: pickup not found"))
        << "the pick-up sound was asked for";
}

// A selected quest item is not replaced while the ray moves straight on to another one. It has to
// be cleared first, here by being picked up.
TEST_F(LookRay, TurningFromOneQuestItemOntoAnotherKeepsTheFirst) {
    Load(QuestItemAt("A", kAhead) + ",\n" + QuestItemAt("B", kRight45, "SmallGear"));
    EXPECT_TRUE(Highlighted("A"));
    Look(45);
    world->Step();
    EXPECT_EQ(inventory().questItem.get(), &Quest("A"));
    EXPECT_TRUE(Highlighted("A"));
    EXPECT_FALSE(Highlighted("B"));
    EXPECT_TRUE(ButtonShown());
    Use();
    EXPECT_FALSE(Object("A").activeSelf()) << "the use picks up A, not the one in view";
    EXPECT_TRUE(Object("B").activeSelf());
    EXPECT_EQ(inventory().InventoryItems.back(), Item("Energy"));
    world->Step();
    EXPECT_EQ(inventory().questItem.get(), &Quest("B")) << "B is selected once A is gone";
}

// Quest item and generator are held in separate fields, so looking from one to the other leaves
// both selected, and a single use has to choose. The pick-up wins and clears the generator; the
// ray selects it again in the same frame, ready for the second use.
TEST_F(LookRay, QuestItemAndGeneratorBothSelectedAndThePickUpClearsBoth) {
    Load(QuestItemAt("A", kAhead) + ",\n" +
         Target("Generator", kRight45, R"({"type": "test.FakeGenerator"})"));
    auto& generator = *Object("Generator").GetComponent<test::FakeGenerator>();
    Look(45);
    world->Step();
    EXPECT_TRUE(Highlighted("A"));
    EXPECT_TRUE(generator.outlineOn);
    EXPECT_EQ(inventory().generator.component(), &generator);
    Use();
    EXPECT_FALSE(Object("A").activeSelf());
    EXPECT_EQ(generator.uses, 0) << "the pick-up clears the generator before its step";
    Use();
    EXPECT_EQ(generator.uses, 1) << "selected again by the look of the same frame";
}

// The fake generator only counts its calls and nothing is held, so the listeners are told of a
// removal on each use whether or not an item left the inventory.
TEST_F(LookRay, GeneratorUseFeedsItAndTellsTheRemovalListenersEveryTime) {
    Load(Target("Generator", kAhead, R"({"type": "test.FakeGenerator"})"));
    auto& generator = *Object("Generator").GetComponent<test::FakeGenerator>();
    int removed = 0;
    inventory().onItemRemoved.AddListener([&] { ++removed; });
    // The scene text gives this target no tag, so it must have been set at run time.
    EXPECT_EQ(Object("Generator").tag, "generator");
    Use();
    Use();
    EXPECT_EQ(generator.uses, 2);
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(LookRay, UseWithNothingSelectedDoesNothingAndTheRayOfThatFrameComesAfter) {
    Load(QuestItemAt("A", kAhead));
    // Turning away first drops the selection made by the frame inside Load; otherwise the first
    // Use would pick up A.
    Look(180);
    world->Step();
    EXPECT_FALSE(ButtonShown());
    Look(0);
    Use();  // E in the frame the ray first meets A
    EXPECT_TRUE(Object("A").activeSelf());
    EXPECT_TRUE(inventory().InventoryItems.empty());
    EXPECT_TRUE(Notifications().empty());
    EXPECT_TRUE(ButtonShown());
    Use();
    EXPECT_FALSE(Object("A").activeSelf());
}

// Covers two ways to lose a selection: hitting a collider without a tag, and hitting nothing.
TEST_F(LookRay, MissOrUntaggedHitClearsEverySelection) {
    Load(QuestItemAt("A", kAhead) + ",\n" + Target("Wall", "[0, 1, -2]", "") + ",\n" +
         Target("Generator", kRight45, R"({"type": "test.FakeGenerator"})"));
    auto& generator = *Object("Generator").GetComponent<test::FakeGenerator>();
    Look(45);
    world->Step();
    ASSERT_TRUE(inventory().questItem && inventory().generator);
    Look(180);  // the untagged wall
    world->Step();
    EXPECT_FALSE(inventory().questItem);
    EXPECT_FALSE(inventory().generator);
    EXPECT_FALSE(Highlighted("A"));
    EXPECT_FALSE(generator.outlineOn);
    EXPECT_FALSE(ButtonShown());
    // Selects A again, so that the miss that follows has something to clear.
    Look(0);
    world->Step();
    Look(90);  // nothing at all
    world->Step();
    EXPECT_FALSE(inventory().questItem);
    EXPECT_FALSE(ButtonShown());
}

// The tag decides whether the door or the crane path is taken. A refusal is reported for the three
// access cards only, and an opened lock says nothing even though it names a card.
TEST_F(LookRay, RefusedLocksReportTheRequiredCardAndOtherKindsStaySilent) {
    struct Case {
        const char* tag;  // door lock or crane console
        ItemType required;
        bool opens;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"doorlock", ItemType::AccessCardLevel2, false, {"Card 2 needed"}},
        {"doorlock", ItemType::AccessCardLevel1, false, {"Card 1 needed"}},
        {"cranecomputer", ItemType::AccessCardLevel3, false, {"Card 3 needed"}},
        {"doorlock", ItemType::FreeDoorAccess, false, {}},
        {"cranecomputer", ItemType::Energy, false, {}},
        {"doorlock", ItemType::AccessCardLevel2, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(static_cast<int>(c.required)));
        // Starts a fresh world, so notifications and selection from the previous case cannot leak
        // into this one.
        SetUp();
        Load(R"({"name": "Lock", "tag": ")" + std::string(c.tag) +
             R"(", "position": [0, 1, 2], "components": [
               {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
               {"type": "test.FakeLock", "required": )" +
             std::to_string(static_cast<int>(c.required)) + R"(, "opens": )" +
             (c.opens ? "true" : "false") + "}]}");
        EXPECT_TRUE(ButtonShown());
        Use();
        EXPECT_EQ(Object("Lock").GetComponent<test::FakeLock>()->uses, 1);
        EXPECT_EQ(Notifications(), c.shown);
    }
}

// Load has already run one frame with A in view, so the dot starts in its large state, 16 by 16,
// and drops to 8 by 8 when the camera turns away.
TEST_F(LookRay, TheFocusDotGrowsAndBrightensWhileTheRayIsOnSomethingUsable) {
    Load(QuestItemAt("A", kAhead) + R"(, {"name": "Dot", "components": [{"type": "Image"}]})",
         R"(, "FocusDot": "Dot")");
    auto* dot = Object("Dot").GetComponent<engine::Image>();
    const glm::vec4 on = dot->color;
    EXPECT_EQ(dot->rectTransform().sizeDelta, glm::vec2(16, 16));
    Look(90);
    world->Step();
    EXPECT_NE(dot->color, on);
    EXPECT_EQ(dot->rectTransform().sizeDelta, glm::vec2(8, 8));
}

TEST_F(LookRay, ClearingADoorOrCraneSelectionAloneHidesTheButton) {
    for (const char* tag : {"doorlock", "cranecomputer"}) {
        SCOPED_TRACE(tag);
        SetUp();
        Load(R"({"name": "Lock", "tag": ")" + std::string(tag) +
             R"(", "position": [0, 1, 2], "components": [
               {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "test.FakeLock"}]})");
        ASSERT_TRUE(inventory().IsItemInteraction);
        ASSERT_TRUE(inventory().doorLock || inventory().computerForCrane);
        // Called directly with no frame after it, since the next ray would select the lock again.
        inventory().DeactivateQuestItemsPick();
        EXPECT_FALSE(inventory().doorLock || inventory().computerForCrane);
        EXPECT_FALSE(inventory().IsItemInteraction);
    }
}

TEST_F(LookRay, PickupButtonRunsTheUseActionAndIKeyTogglesTheWindow) {
    Load(QuestItemAt("A", kAhead));
    Object("Canvas/Pickup").GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_FALSE(Object("A").activeSelf());

    engine::GameObject& window = Object("Canvas/Window");
    EXPECT_FALSE(window.activeSelf());
    world->input().Tap(KeyCode::I);
    world->Step(2);
    EXPECT_TRUE(window.activeSelf());
    world->input().Tap(KeyCode::I);
    world->Step(2);
    EXPECT_FALSE(window.activeSelf());
}

TEST_F(LookRay, RestoreHidesActiveQuestItemsMissingFromTheMap) {
    // All three lie off the ray, so selection plays no part and only the restore changes them.
    Load(QuestItemAt("A", "[5, 0, 0]") + ",\n" + QuestItemAt("B", "[6, 0, 0]") + ",\n" +
         QuestItemAt("Taken", "[7, 0, 0]", "Energy", false));
    engine::OrderedMap<std::string, bool> saved;
    // Being in the map is what counts: A stays visible in spite of its false, and Taken is not
    // switched on by its true.
    saved.Add("A", false);  // values are not consulted
    saved.Add("Taken", true);
    inventory().InitializeQuestItemsOnLoad(saved);
    EXPECT_TRUE(Object("A").activeSelf());
    EXPECT_FALSE(Object("B").activeSelf());
    EXPECT_FALSE(Object("Taken").activeSelf()) << "inactive items stay as they are";

    Object("B").SetActive(true);
    // An empty map means no quest item was left in the scene, so the active ones are all hidden.
    inventory().InitializeQuestItemsOnLoad({});
    EXPECT_FALSE(Object("A").activeSelf());
    EXPECT_FALSE(Object("B").activeSelf());
}

}  // namespace
