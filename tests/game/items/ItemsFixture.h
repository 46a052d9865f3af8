#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "game/items/Inventory.h"
#include "game/items/UseTargets.h"

namespace test {

// A generator stand-in: records uses and its highlight.
class FakeGenerator : public engine::Component, public GeneratorTarget {
    FACILITY_COMPONENT(FakeGenerator, engine::Component)

public:
    int uses = 0;
    bool outlineOn = false;
    void InputItemToGenerator() override;
    void SetActiveOutline(bool activate) override { outlineOn = activate; }

private:
    void Awake() override { gameObject().tag = "generator"; }
};

// A door lock or crane console stand-in that refuses with the card in `requires`, or opens.
class FakeLock : public engine::Component, public DoorLockTarget, public CraneConsoleTarget {
    FACILITY_COMPONENT(FakeLock, engine::Component)

public:
    int required = static_cast<int>(ItemType::FreeDoorAccess);
    bool opens = false;
    int uses = 0;
    bool DoorAnimate(Inventory&, ItemType& accessCardType) override;
    bool CraneAnimate(Inventory&, ItemType& accessCardType) override;
};

}  // namespace test

// One player with an inventory and a camera at (0, 1, 0) looking along +Z, a notification
// list, English tables, and whatever targets a test adds in front of the camera.
class ItemsWorld : public ::testing::Test {
public:
    void SetUp() override;

    // A box collider object at `position` with the given components JSON.
    static std::string Target(const std::string& name, const std::string& position,
                              const std::string& components, bool active = true);
    // Loads the scene with `targets` (comma-separated objects) and runs its first frame.
    void Load(const std::string& targets, const std::string& inventoryExtra = "");

protected:
    Inventory& inventory() { return *Inventory::Instance; }
    engine::GameObject& Object(const std::string& path);
    // Turns the camera to yaw `degrees` (0 looks along +Z, 90 along +X).
    void Look(float degrees);
    // Texts of the notifications shown, newest first.
    std::vector<std::string> Notifications();
    std::shared_ptr<InventoryItem> Item(const std::string& name);

    engine::testing::ContentFolder content;
    std::unique_ptr<engine::testing::World> world;
};
