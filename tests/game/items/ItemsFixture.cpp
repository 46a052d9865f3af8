/*
 * Builds the small world the item tests run in. SetUp writes language, template, sprite and item
 * files and starts a world on them; Load then wraps a test's targets in a scene with player,
 * camera, canvas and notification panel. Two fake devices take the place of a generator and a lock
 * and count how often they are used. SetUp has to come before Load, and Load runs one frame, so
 * the first look ray has already made its selection when a test goes on.
 */
#include "ItemsFixture.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/Register.h"
#include "engine/ui/Text.h"

namespace test {

void FakeGenerator::Reflect(engine::Reflector<FakeGenerator>&) {}
// Takes nothing from the inventory, so whatever a test sees change there is the inventory's own
// doing.
void FakeGenerator::InputItemToGenerator() {
    ++uses;
}

// The required kind is a plain number in the scene, which lets a test write any kind without
// knowing its name; the cast comes at use.
void FakeLock::Reflect(engine::Reflector<FakeLock>& r) {
    r.Field("required", &FakeLock::required).Field("opens", &FakeLock::opens);
}
// Reports the card in both outcomes, and the caller decides whether to show it. One counter serves
// doors and cranes, so a test reads uses without caring which path ran.
bool FakeLock::DoorAnimate(Inventory&, ItemType& accessCardType) {
    ++uses;
    accessCardType = static_cast<ItemType>(required);
    return opens;
}
bool FakeLock::CraneAnimate(Inventory& inventory, ItemType& accessCardType) {
    return DoorAnimate(inventory, accessCardType);
}

}  // namespace test

// Makes the fakes available to scene files, where they appear as test.FakeGenerator and
// test.FakeLock.
FACILITY_REGISTER_IN_PROGRAM(test::FakeGenerator)
FACILITY_REGISTER_IN_PROGRAM(test::FakeLock)

void ItemsWorld::SetUp() {
    // Some tests call SetUp again for each case of a loop, so it has to work with an earlier world
    // still in place.
    world.reset();  // one runtime at a time
    // The wording here is what the tests expect to see: the item name "Energy cell" and the AddInv
    // text join into "Energy cell picked up". The card 3 sprite exists twice so that the
    // definition's icon and the inventory's can be told apart.
    content
        .Write("lang/en.xml", R"(<Language ID="0" LANG="en">
  <t key="AddInv">picked up</t><t key="NoSpace">Inventory full</t>
  <t key="LevelAccess1">Card 1 needed</t><t key="LevelAccess2">Card 2 needed</t>
  <t key="LevelAccess3">Card 3 needed</t></Language>)")
        .Write("templates/Toast.json", R"({"name": "Toast", "components": [
  {"type": "Text"}, {"type": "CanvasGroup"},
  {"type": "NotificationToast", "TextContent": ".", "CanvasGroup": ".", "VisibleDuration": 3}]})")
        .Write("sprites/energy.png", "not decoded in these tests")
        .Write("sprites/gear.png", "-")
        .Write("sprites/card3.png", "-")
        .Write("sprites/table-card3.png", "-")
        .Write("items/Energy.json",
               R"({"Name": "Energy cell", "Icon": "sprites/energy.png", "ItemType": "Energy"})")
        .Write("items/SmallGear.json",
               R"({"Name": "Small gear", "Icon": "sprites/gear.png", "ItemType": 2})")
        .Write("items/Card3.json", R"({"Name": "Access card 3", "Icon": "sprites/card3.png",
                                       "ItemType": "AccessCardLevel3"})");
    // Fixes the language before the world starts, so the expected texts do not depend on the
    // machine's settings.
    engine::Application::SetLanguageOverride(std::string("en"));
    world = std::make_unique<engine::testing::World>(content.root);
}

// The box reaches 0.25 to each side of the position, so a target at [0, 1, 2] is first met at z =
// 1.75. Components are passed without a leading comma; an empty string leaves a bare collider,
// such as a wall.
std::string ItemsWorld::Target(const std::string& name, const std::string& position,
                               const std::string& components, bool active) {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "position": )" + position +
           R"(, "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]})" +
           (components.empty() ? "" : ", " + components) + "]}";
}

// Targets are scene objects separated by commas, with none in front. The extra inventory text
// lands inside the component's braces and must therefore begin with a comma, as in , "FocusDot":
// "Dot".
void ItemsWorld::Load(const std::string& targets, const std::string& inventoryExtra) {
    const std::string scene = R"({"objects": [
  {"name": "Localization", "components": [
    {"type": "LocalizationManager", "languageFiles": ["lang/en.xml"]}]},
  {"name": "HUD", "components": [{"type": "NotificationHUDManager",
    "NotificationPanel": "HUD/Panel", "NotificationPrefab": "templates/Toast.json"}],
   "children": [{"name": "Panel"}]},
  {"name": "Canvas", "children": [
    {"name": "Pickup", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Window", "active": false, "components": [
      {"type": "RectTransform"}, {"type": "InventoryWindow", "targetInventory": "Player"}],
     "children": [
      {"name": "Slot0", "components": [{"type": "Image"}]},
      {"name": "Slot1", "components": [{"type": "Image"}]},
      {"name": "Slot2", "components": [{"type": "Image"}]}]}]},
  {"name": "Player", "components": [{"type": "Inventory", "PickupButton": "Canvas/Pickup",
    "InventoryWindow": "Canvas/Window", "PlayerCamera": "Player/Camera",
    "AccessCardLevel3": "sprites/table-card3.png")" +
                              inventoryExtra + R"(}],
   "children": [{"name": "Camera", "position": [0, 1, 0], "components": [{"type": "Camera"}]}]})" +
                              (targets.empty() ? "" : ",\n" + targets) + "]}";
    // A fatal assertion leaves only this function, not the calling test; the scene text is printed
    // to make a JSON mistake easy to find.
    ASSERT_TRUE(world->LoadScene(scene)) << scene;
    ASSERT_TRUE(Inventory::Instance);
    world->Step();
}

// Also finds inactive objects, which tests need for the hidden button and for items already picked
// up. The path must exist in the loaded scene.
engine::GameObject& ItemsWorld::Object(const std::string& path) {
    engine::GameObject* object = world->FindIncludingInactive(path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
}

// Sets an absolute turn about the vertical axis: 0 looks along +z, 45 at [2, 1, 2], 180 backwards.
// The selection does not follow until the next frame casts the ray.
void ItemsWorld::Look(float degrees) {
    Object("Player/Camera")
        .transform()
        .SetRotation(glm::quat(glm::radians(glm::vec3(0, degrees, 0))));
}

// Returns the texts of the toasts currently under the panel, in child order; an empty list means
// nothing was shown.
std::vector<std::string> ItemsWorld::Notifications() {
    std::vector<std::string> texts;
    for (engine::Transform* toast : Object("HUD/Panel").transform().Children())
        texts.push_back(toast->gameObject().GetComponent<engine::Text>()->text);
    return texts;
}

// Takes the bare name, so "Energy" reads items/Energy.json. A faulty definition throws
// ContentError through to the caller.
std::shared_ptr<InventoryItem> ItemsWorld::Item(const std::string& name) {
    // The way a scene field reads it: shared, one definition per file.
    std::shared_ptr<InventoryItem> item;
    engine::ReadContext context;
    context.file = "test";
    engine::FieldCodec<std::shared_ptr<InventoryItem>>::Read(
        nlohmann::json("items/" + name + ".json"), item, context);
    return item;
}
