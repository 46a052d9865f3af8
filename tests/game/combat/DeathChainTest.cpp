/*
 * Plays a player's death from the monster's first touch to the reloaded level. The scene is
 * written out as content files, so the game can load it again by name after the death. The test
 * saves between two item pick-ups, lets the monster reach the player twice, waits out the end
 * delay and then compares the new scene with the save. Static instances such as Health::Instance
 * and Inventory::Instance refer to the scene now loaded, so they are read afresh after the reload,
 * whereas the world and its log span both scenes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "game/items/Inventory.h"
#include "game/items/QuestItem.h"
#include "game/persistence/Saves.h"
#include "kit/Health.h"

using engine::testing::World;

namespace {

// Passed to every step here, and also used by StepUntilHealthBelow to count time, so simulated and
// counted seconds agree.
constexpr float kFrame = 1.0f / 30.0f;

// The death end to end: the story monster chases a player with the kit's Health; its body is a
// trigger tagged "enemy" (a kinematic body, as a mover that fires triggers). Two quest items lie
// about; the game saves between their pick-ups.
constexpr const char* kGame = R"({
    "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8}},
    "objects": [
    {"name": "Saves", "components": [{"type": "Saves"}]},
    {"name": "Sounds", "components": [{"type": "AudioManager2", "sounds": []}]},
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Player", "tag": "Player", "components": [
        {"type": "PlayerCharacterController", "PlayerCamera": "Player/Camera"},
        {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "PlayerInputHandler"}, {"type": "Health", "MaxHealth": 100},
        {"type": "Inventory", "PlayerCamera": "Player/Camera"},
        {"type": "PlayerJoystickController"}],
     "children": [{"name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "Camera"}]}]},
    {"name": "Generator", "position": [15, 0, -15], "components": [
        {"type": "GeneratorInteraction", "PlayerInventory": "Player"}]},
    {"name": "Fade", "active": false, "components": [{"type": "CanvasGroup", "alpha": 0}]},
    {"name": "Flow", "components": [{"type": "GameFlowManager", "EndSceneLoadDelay": 3,
        "EndGameFadeCanvasGroup": "Fade"}]},
    {"name": "Before", "position": [-8, 0.5, -8], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
        {"type": "QuestItem", "item": "items/Energy.json"}]},
    {"name": "After", "position": [8, 0.5, -8], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
        {"type": "QuestItem", "item": "items/Gear.json"}]},
    {"name": "Monster", "position": [0, 0, 8], "components": [
        {"type": "NavMeshAgent", "speed": 3, "acceleration": 20},
        {"type": "EnemyAI", "playerTarget": "Player", "targeFind": 12}],
     "children": [{"name": "Body", "tag": "enemy", "layer": 2, "position": [0, 1, 0], "components": [
        {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.5, "height": 1.8},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]}]}]})";

struct DeathChain : ::testing::Test {
    // The scene name in build.json, the file under scenes and the name loaded here must match,
    // since the reload after the death goes by that name. The items and their sprite must exist
    // before the scene that refers to them is loaded.
    void SetUp() override {
        content.Write("build.json", R"({"scenes": ["Game"]})")
            .Write("scenes/Game.json", kGame)
            .Write("sprites/item.png", "-")
            .Write("items/Energy.json",
                   R"({"Name": "Energy cell", "Icon": "sprites/item.png", "ItemType": "Energy"})")
            .Write(
                "items/Gear.json",
                R"({"Name": "Small gear", "Icon": "sprites/item.png", "ItemType": "SmallGear"})");
        world = std::make_unique<World>(content.root);
        ASSERT_TRUE(world->LoadSceneFile("Game")) << world->log().Texts().back();
        // One frame runs before the test body, so the scene's components have been through an
        // update before items are picked up.
        world->Step(1, kFrame);
    }
    // Calls the item directly, so the player need not walk up to it. A failed assertion leaves
    // only this helper and the calling test carries on.
    void PickUp(const char* name) {
        ASSERT_TRUE(world->Find(name)->GetComponent<QuestItem>()->PickUp(*Inventory::Instance));
    }
    // Steps until the player's health falls below `below`, at most `seconds`.
    void StepUntilHealthBelow(float below, float seconds) {
        // Health is checked before each step, so nothing is stepped if it is already low enough.
        // Running out of time is not reported here; 6 seconds is about 180 frames, and the
        // caller's next expectation fails if the touch has not come by then.
        for (float t = 0; t < seconds && Health::Instance->CurrentHealth() >= below; t += kFrame)
            world->Step(1, kFrame);
    }
    int Lines(const std::string& text) {
        int count = 0;
        for (const std::string& line : world->log().Texts()) count += line == text;
        return count;
    }
    // Lists the names in inventory order, so comparing with an expected list checks contents,
    // order and duplicates together.
    std::vector<std::string> Held() {
        std::vector<std::string> names;
        for (const auto& item : Inventory::Instance->InventoryItems) names.push_back(item->Name);
        return names;
    }

    engine::testing::ContentFolder content;
    std::unique_ptr<World> world;
};

}  // namespace

TEST_F(DeathChain, TwoTouchesOfTheMonsterKillAndTheReloadContinuesFromTheSave) {
    PickUp("Before");
    Saves::Instanse->Save();
    PickUp("After");
    // A Ref instead of a plain pointer, because it turns false once the object is destroyed. That
    // is how the test notices the moment the old scene goes.
    const engine::Ref<engine::GameObject> oldPlayer = world->Find("Player");

    // The first touch costs 50 and leaves the player alive.
    StepUntilHealthBelow(100, 6.0f);
    EXPECT_FLOAT_EQ(Health::Instance->CurrentHealth(), 50);
    EXPECT_FALSE(Health::Instance->IsDead());

    // Pulled back, the monster comes again: the second touch kills, once.
    world->Find("Monster")->GetComponent<engine::NavMeshAgent>()->Warp({0, 0, 8});
    // Health stands at exactly 50, which is not below 50, so stepping goes on until the second
    // touch takes the remaining 50.
    StepUntilHealthBelow(50, 6.0f);
    EXPECT_TRUE(Health::Instance->IsDead());
    EXPECT_EQ(Lines("deades"), 1);
    // Fade is inactive in the scene file, so finding it active shows that the death has reached
    // the game flow. The ordinary checks for the line and the dead flag would not prove that.
    EXPECT_TRUE(world->FindIncludingInactive("Fade")->activeSelf());

    // The fade, then "Game" again after the delay, from the save: what was taken before it
    // stays taken, what was taken after it lies in the level again.
    world->StepSeconds(2.9f, kFrame);
    // The end delay is 3 seconds: after 2.9 the old player must still exist, and the further 0.2
    // passes the mark with a tenth of a second to spare.
    EXPECT_TRUE(oldPlayer);
    world->StepSeconds(0.2f, kFrame);
    EXPECT_FALSE(oldPlayer);
    world->Step(1, kFrame);
    ASSERT_NE(world->Find("Player"), nullptr);
    EXPECT_FALSE(Health::Instance->IsDead());
    // Health comes back at its full 100 and is not carried over from the death at zero.
    EXPECT_FLOAT_EQ(Health::Instance->CurrentHealth(), 100);
    EXPECT_EQ(world->Find("Before"), nullptr);
    EXPECT_NE(world->Find("After"), nullptr);
    // Energy cell was picked up before the save and is held again. Small gear came after it and is
    // missing, matching the two item objects checked above.
    EXPECT_EQ(Held(), std::vector<std::string>{"Energy cell"});
    // The log still holds the first scene's lines, so a count of 1 means that neither the wait nor
    // the reload logged a second death.
    EXPECT_EQ(Lines("deades"), 1);
}
