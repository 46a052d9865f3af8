// Every kind of call from the runtime into component code, each made to throw: the error is
// logged with the object's path and the hook's name, and the frame goes on.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/physics/CharacterController.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"

namespace guardtest {

// Throws from the hook its `hook` field names; counts its updates while it lives.
class Thrower : public engine::Component,
                public engine::IPointerDownHandler,
                public engine::IPointerClickHandler {
    FACILITY_COMPONENT(Thrower, engine::Component)

public:
    // Set from the scene and compared with the name each hook passes to Throw, so one object fails
    // in one kind of call and behaves normally in the others.
    std::string hook;
    int updates = 0;

    void Boom() { Throw("Boom"); }
    void OnTriggerEnter(engine::Collider&) override { Throw("OnTriggerEnter"); }
    void OnCollisionEnter(const engine::Collision&) override { Throw("OnCollisionEnter"); }
    void OnPointerDown(const engine::PointerEventData&) override { Throw("OnPointerDown"); }
    void OnPointerClick(const engine::PointerEventData&) override { Throw("OnPointerClick"); }

private:
    void Throw(const std::string& name) const {
        if (hook == name) throw std::runtime_error("thrown from " + name);
    }
    void Awake() override { Throw("Awake"); }
    void OnEnable() override { Throw("OnEnable"); }
    void Start() override {
        Throw("Start");
        // "Routine" matches no Throw call; it selects the coroutine instead.
        if (hook == "Routine") StartCoroutine(Failing());
    }
    void FixedUpdate() override { Throw("FixedUpdate"); }
    void Update() override {
        // Counted before the throw, so an Update that fails is still counted.
        ++updates;
        Throw("Update");
    }
    void LateUpdate() override { Throw("LateUpdate"); }
    void OnDisable() override { Throw("OnDisable"); }
    void OnDestroy() override { Throw("OnDestroy"); }
    engine::Routine Failing() {
        // Waiting a frame first makes the exception leave a resumed routine and not the Start call
        // that began it.
        co_await engine::WaitForNextFrame{};
        throw std::runtime_error("thrown from a routine");
    }
};

void Thrower::Reflect(engine::Reflector<Thrower>& r) {
    // The scene sets the field by name, and SendMessage and the animation event find Boom by name,
    // so both have to be reflected.
    r.Field("hook", &Thrower::hook).Method("Boom", &Thrower::Boom);
}

}  // namespace guardtest

// Scenes and the expected log lines call this type "guardtest.Thrower".
FACILITY_REGISTER_IN_PROGRAM(guardtest::Thrower)

namespace {

using engine::testing::World;
using guardtest::Thrower;

struct Case {
    // Goes into the test's name, and "animation event" also decides which object is armed.
    const char* kind;
    const char* hook;               // the Thrower's field
    const char* path;               // the object that throws
    void (*provoke)(World& world);  // what makes the runtime call it, after the scene's start
    const char* logged;             // part of the error line
};

// For calls the runtime makes by itself while the scene loads and steps.
void Nothing(World&) {}
void Deactivate(World& world) {
    world.Find("Box")->SetActive(false);
}
void DestroyBox(World& world) {
    engine::Destroy(*world.Find("Box"));
}
void SendBoom(World& world) {
    world.Find("Box")->SendMessage("Boom");
}
void Walk(World& world) {
    // Takes Box from z = 0 to 3, through Zone, whose trigger spans z from 1.5 to 2.5.
    world.Find("Box")->GetComponent<engine::CharacterController>()->Move({0, 0, 3.0f});
}
void Tap(World& world) {
    // The button covers 50 to 150 on both axes, so this is its centre. The step puts press and
    // release in different frames, and the release is handled by the steps the test runs
    // afterwards.
    world.input().PointerDown(-1, {100, 100});
    world.Step();
    world.input().PointerUp(-1, {100, 100});
}
void TapButtonWithFailingListener(World& world) {
    // Here no Thrower hook fails but a listener inside the button's own click handling, which is
    // why the expected line names Button and not guardtest.Thrower.
    world.Find("Canvas/Button")->GetComponent<engine::Button>()->onClick.AddListener([] {
        throw std::runtime_error("thrown from a listener");
    });
    Tap(world);
}

// One row per kind of call. The expected text is matched as a part of a line, so a row may leave
// out the exception's message.
const Case kCases[] = {
    {"lifecycle", "Awake", "Box", Nothing,
     "Awake of guardtest.Thrower on \"Box\" failed: thrown from Awake"},
    {"lifecycle", "OnEnable", "Box", Nothing, "OnEnable of guardtest.Thrower on \"Box\" failed"},
    {"lifecycle", "Start", "Box", Nothing, "Start of guardtest.Thrower on \"Box\" failed"},
    {"lifecycle", "FixedUpdate", "Box", Nothing,
     "FixedUpdate of guardtest.Thrower on \"Box\" failed"},
    {"lifecycle", "Update", "Box", Nothing, "Update of guardtest.Thrower on \"Box\" failed"},
    {"lifecycle", "LateUpdate", "Box", Nothing,
     "LateUpdate of guardtest.Thrower on \"Box\" failed"},
    {"lifecycle", "OnDisable", "Box", Deactivate,
     "OnDisable of guardtest.Thrower on \"Box\" failed"},
    {"lifecycle", "OnDestroy", "Box", DestroyBox,
     "OnDestroy of guardtest.Thrower on \"Box\" failed"},
    {"routine", "Routine", "Box", Nothing, "Routine of \"Box\" failed: thrown from a routine"},
    {"message", "Boom", "Box", SendBoom,
     "Boom of guardtest.Thrower on \"Box\" failed: thrown from Boom"},
    {"animation event", "Boom", "Box", Nothing, "Boom of guardtest.Thrower on \"Animated\" failed"},
    {"trigger", "OnTriggerEnter", "Box", Walk,
     "OnTriggerEnter of guardtest.Thrower on \"Box\" failed"},
    {"collision", "OnCollisionEnter", "Ball", Nothing,
     "OnCollisionEnter of guardtest.Thrower on \"Ball\" failed"},
    {"UI handler", "OnPointerDown", "Canvas/Button", Tap,
     "OnPointerDown of guardtest.Thrower on \"Canvas/Button\" failed"},
    {"UI handler", "OnPointerClick", "Canvas/Button", Tap,
     "OnPointerClick of guardtest.Thrower on \"Canvas/Button\" failed"},
    {"event listener", "", "Canvas/Button", TapButtonWithFailingListener,
     "A listener called from OnPointerClick of Button on \"Canvas/Button\" failed: thrown from a "
     "listener"},
};

class Guarded : public ::testing::TestWithParam<Case> {};

TEST_P(Guarded, TheErrorNamesTheObjectAndTheHookAndTheFrameGoesOn) {
    const Case& c = GetParam();
    engine::testing::ContentFolder content;
    // The event at 0.1 s is passed during the 30 steps of 0.02 s below, which cover 0.6 s.
    content.Write("animations/Boom.json", R"({"length": 0.5, "loop": true,
        "events": [{"time": 0.1, "function": "Boom"}]})");
    // Equal to the canvas's reference resolution, so canvas units and screen pixels agree and Tap
    // hits the button.
    engine::Screen::SetSize(800, 600);
    World world(content.root);
    // The std::string operand makes this compare text and not two pointers.
    const std::string boxHook = c.path == std::string("Box") ? c.hook : "";
    const std::string ballHook = c.path == std::string("Ball") ? c.hook : "";
    const std::string buttonHook = c.path == std::string("Canvas/Button") ? c.hook : "";
    // Animated is armed by the row's kind, the other objects by its path.
    const std::string animatedHook = std::string(c.kind) == "animation event" ? "Boom" : "";
    // Each object is there for one group of rows. Floor's top is at y = 0, so Ball falls onto it
    // and collides without being provoked, and Zone lies in front of Box for Walk. Survivor names
    // no hook and shows that updates go on for others.
    const std::string scene = R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"name": "Zone", "position": [0, 1, 2],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1]}]},
        {"name": "Box", "position": [0, 0.2, 0], "components": [
            {"type": "CharacterController", "center": [0, 1, 0]},
            {"type": "guardtest.Thrower", "hook": ")" +
                              boxHook + R"("}]},
        {"name": "Ball", "position": [3, 0.7, 0], "components": [
            {"type": "BoxCollider"}, {"type": "Rigidbody"},
            {"type": "guardtest.Thrower", "hook": ")" +
                              ballHook + R"("}]},
        {"name": "Animated", "components": [
            {"type": "engine.Animation", "clip": "animations/Boom.json"},
            {"type": "guardtest.Thrower", "hook": ")" +
                              animatedHook + R"("}]},
        {"name": "Survivor", "components": [{"type": "guardtest.Thrower"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [800, 600]}],
         "children": [{"name": "Button", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [50, 50], "sizeDelta": [100, 100]},
            {"type": "Image"}, {"type": "Button"},
            {"type": "guardtest.Thrower", "hook": ")" +
                              buttonHook + R"("}]}]}]})";
    ASSERT_TRUE(world.LoadScene(scene)) << world.log().Texts().back();
    // Lets Awake, OnEnable and Start run before the provocation, which needs a scene that is
    // already going.
    world.Step(3);
    c.provoke(world);
    world.Step(30, 0.02f);

    bool found = false;
    // Only the error level is searched, so the right text logged at another level does not pass.
    for (const std::string& line : world.log().Texts(engine::LogLevel::Error))
        found = found || line.find(c.logged) != std::string::npos;
    // The whole log at all levels, so a failed expectation shows what was written instead.
    std::string all;
    for (const std::string& line : world.log().Texts()) all += line + "\n";
    EXPECT_TRUE(found) << c.kind << " " << c.hook << ": no \"" << c.logged << "\" in\n" << all;
    // The steps before the provocation give only 3 updates, so 30 cannot be reached unless frames
    // kept running after the failure.
    EXPECT_GE(world.Find("Survivor")->GetComponent<Thrower>()->updates, 30) << "the frame went on";
    // The size is set through a static call and would carry over into later tests.
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

// A runtime kept in a static (a test harness, a fuzzer) is torn down at exit after the guard's
// own statics; its last hooks must still find the guard whole.
TEST(GuardDeathTest, ARuntimeTornDownAtExitStillCallsThroughTheGuard) {
    // Runs the child process by starting the test program anew instead of continuing from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The world is static because std::exit destroys statics but not locals, so its teardown
    // happens during exit. A crash there ends the child with something other than code 0 and fails
    // the test.
    EXPECT_EXIT(
        {
            static World world;
            world.LoadScene(R"({"objects": [{"name": "Survivor",
                "components": [{"type": "guardtest.Thrower"}]}]})");
            world.Step(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(EveryCall, Guarded, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters are replaced: the animation event row becomes
                             // "animation_event_Boom_10". The index keeps names unique when kind
                             // and hook repeat.
                             std::string name =
                                 std::string(info.param.kind) + "_" + info.param.hook;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name + "_" + std::to_string(info.index);
                         });

}  // namespace
