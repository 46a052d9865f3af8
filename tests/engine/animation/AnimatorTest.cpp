/*
 * Drives an Animator through a small door scene and checks its current state, the values its clips
 * write and the events they send. DoorContent writes the clips and the controller to a content
 * folder, and the fixture loads a scene that uses them. Each test then sets parameters and steps
 * the world, because transitions and curves are observed only after a step. Events arrive at the
 * Recorder on the door, and the tests read them from the shared Journal or from the Recorder
 * itself. The last test builds its own folder to show how a broken controller fails the load.
 */
#include <gtest/gtest.h>

#include "../Recorder.h"
#include "engine/animation/Animator.h"
#include "engine/render/Outline.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"

using engine::Animator;
using engine::testing::ContentFolder;
using engine::testing::World;
using test::Journal;

namespace {

// A door that slides up when "isOpen" is set and calls its cues on the way.
ContentFolder DoorContent() {
    ContentFolder content;
    content
        .Write("animations/Open.json", R"({"length": 1, "curves": [
            {"path": "Leaf", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 3, 0]]]},
            {"path": "Light", "property": "active", "keys": [[0, false], [0.5, true]]},
            {"path": ".", "property": "engine.Outline.OutlineWidth", "keys": [[0, 0], [1, 8]]}],
            "events": [{"time": 0.25, "function": "Ping"}, {"time": 1.0, "function": "Take", "argument": 2}]})")
        .Write("animations/Closed.json", R"({"length": 1, "curves": [
            {"path": "Leaf", "property": "localPosition", "keys": [[0, [0, 0, 0]]]}]})")
        .Write("animations/Hum.json", R"({"length": 0.5, "loop": true,
            "events": [{"time": 0, "function": "Ping"}]})")
        .Write("animators/Door.json", R"({
            "parameters": {"isOpen": "bool", "Kick": "trigger", "power": "float"},
            "default": "Closed",
            "states": [{"name": "Closed", "clip": "animations/Closed.json"},
                       {"name": "Open", "clip": "animations/Open.json"},
                       {"name": "Kicked"}, {"name": "Humming", "clip": "animations/Hum.json"}],
            "transitions": [
                {"from": "Closed", "to": "Open", "conditions": [["isOpen", "true"]]},
                {"from": "Open", "to": "Closed", "conditions": [["isOpen", "false"]]},
                {"from": "Any", "to": "Kicked", "conditions": [["Kick"]]},
                {"from": "Kicked", "to": "Humming", "exitTime": 0.5},
                {"from": "Humming", "to": "Closed", "conditions": [["power", "<", 0.5]]}]})");
    return content;
}

// Curve paths are relative to the object holding the Animator: "Leaf" and "Light" must be its
// children under those names, and "." means the door itself. The Recorder sits on the same object
// to receive the clip events.
constexpr const char* kScene = R"({"objects": [{"name": "Door", "components": [
    {"type": "engine.Animator", "controller": "animators/Door.json"},
    {"type": "engine.Outline"},
    {"type": "test.Recorder", "label": "door", "recordFrames": false}],
    "children": [{"name": "Leaf"}, {"name": "Light"}]}]})";

class Animators : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use
        // door or animator while they are still null.
        ASSERT_TRUE(world.LoadScene(kScene)) << world.log().Texts().back();
        world.Step();
        door = world.Find("Door");
        animator = door->GetComponent<Animator>();
        // Drops whatever loading and the first step recorded, so that the tests can compare the
        // Journal's full contents.
        Journal().clear();
    }
    // Must stay declared before world: members are built in this order, so content.root exists
    // when world takes it, and the folder object is destroyed after the world.
    ContentFolder content = DoorContent();
    World world{content.root};
    engine::GameObject* door = nullptr;
    Animator* animator = nullptr;
};

TEST_F(Animators, BoolParameterStartsTheStateWhoseClipKeysTransformsFlagsFieldsAndEvents) {
    EXPECT_EQ(animator->currentStateName(), "Closed");
    animator->SetBool("isOpen", true);
    // Halfway through the one second clip the leaf is at 3 * 0.5 = 1.5 and the outline width at 8
    // * 0.5 = 4. Ping at 0.25 has passed, while Take at 1.0 is still ahead.
    world.StepSeconds(0.5f, 0.05f);
    EXPECT_EQ(animator->currentStateName(), "Open");
    auto* leaf = world.Find("Door/Leaf");
    EXPECT_NEAR(leaf->transform().localPosition().y, 1.5f, 0.01f) << "linear between keys";
    EXPECT_TRUE(world.Find("Door/Light") != nullptr);
    EXPECT_NEAR(door->GetComponent<engine::Outline>()->OutlineWidth, 4.0f, 0.05f);
    EXPECT_EQ(Journal(), std::vector<std::string>{"door.Ping"});

    // This brings the total to about 1.5 seconds, past the end of a clip that doesn't loop. Take
    // fires on the way, but it shows up in lastArgument and not in the Journal.
    world.StepSeconds(1.0f, 0.05f);
    EXPECT_NEAR(leaf->transform().localPosition().y, 3.0f, 1e-4f) << "holds the last key";
    EXPECT_EQ(Journal(), std::vector<std::string>{"door.Ping"}) << "each event once";
    EXPECT_FLOAT_EQ(door->GetComponent<test::Recorder>()->lastArgument, 2.0f);

    animator->SetBool("isOpen", false);
    // One step is enough to switch state and apply Closed's single key, which puts the leaf back
    // at 0 without a blend.
    world.Step();
    EXPECT_EQ(animator->currentStateName(), "Closed");
    EXPECT_FLOAT_EQ(leaf->transform().localPosition().y, 0.0f);
}

TEST_F(Animators, TriggersAreConsumedAndExitTimesAndNumberConditionsMoveOn) {
    // Power is raised first because Humming leaves for Closed once power is below 0.5.
    animator->SetFloat("power", 1.0f);
    animator->SetTrigger("Kick");
    world.Step();
    EXPECT_EQ(animator->currentStateName(), "Kicked");
    // Kicked's exit time of 0.5 is passed after half a second. Had the trigger stayed set, the
    // transition from Any would lead back to Kicked.
    world.StepSeconds(0.6f, 0.05f);
    EXPECT_EQ(animator->currentStateName(), "Humming")
        << "no clip: a second waits out its exit time";
    // Humming has already run for about 0.1 seconds, so laps of 0.5 seconds begin at roughly 0,
    // 0.5 and 1.0. That makes three Pings, the one on entry included.
    world.StepSeconds(1.0f, 0.05f);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "door.Ping"), 3)
        << "a looping clip's event every lap";
    animator->SetFloat("power", 0.2f);
    world.Step();
    EXPECT_EQ(animator->currentStateName(), "Closed");
}

TEST_F(Animators, UnknownParametersAreWarnedAboutAndChangeNothing) {
    world.log().Clear();
    // Once per name, however often it is asked for (scripts write lists of names every frame).
    for (int frame = 0; frame < 3; ++frame) {
        animator->SetBool("isOpne", true);
        animator->SetTrigger("isOpen");  // wrong kind
        animator->ResetTrigger("isOpen");
        world.Step();
    }
    EXPECT_EQ(animator->currentStateName(), "Closed");
    // Nine calls give two warnings: one for the unknown "isOpne" and one for "isOpen", which
    // SetTrigger and ResetTrigger share.
    EXPECT_EQ(world.log().Texts(engine::LogLevel::Warning).size(), 2u);
}

TEST(AnimatorContent, ABrokenControllerStopsTheSceneLoadWithItsPlace) {
    ContentFolder content;
    // State B is used by the transition but not declared in "states". The load must fail, and the
    // last log text must give the file, the field and the missing name.
    content.Write("animators/Bad.json", R"({"states": [{"name": "A"}],
        "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})");
    World world(content.root);
    EXPECT_FALSE(world.LoadScene(R"({"objects": [{"name": "X", "components": [
        {"type": "engine.Animator", "controller": "animators/Bad.json"}]}]})"));
    EXPECT_NE(world.log().Texts().back().find(
                  "animators/Bad.json, field \"transitions\": no state \"B\""),
              std::string::npos)
        << world.log().Texts().back();
}

}  // namespace
