/*
 * Runs small scenes in a World and checks which component hooks fire, in which order and in which
 * frame. Recorders append strings such as "a.Awake" to one shared journal, and each order test
 * compares that journal with an exact list. A test usually loads or creates objects, steps once to
 * get the starting hooks out of the way, clears the journal, then acts and steps again. A missing
 * clear therefore shows up as extra lines at the front of the comparison.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/testing/Testing.h"

using engine::GameObject;
using engine::testing::World;
using test::Journal;
using test::Recorder;

namespace {

// Each test gets a fresh fixture and so its own world, but the journal is shared by them all.
// SetUp runs after the world member is built, so the clear also drops anything recorded before the
// test body begins.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    World world;
};

// Keeps the lines that do not contain the given text, in their order. The match is a
// case-sensitive substring: "LateUpdate" leaves "r.Update" in, while "Update" also removes the
// FixedUpdate and LateUpdate lines.
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& hook) {
    std::vector<std::string> kept;
    for (const auto& l : lines)
        if (l.find(hook) == std::string::npos) kept.push_back(l);
    return kept;
}

TEST_F(Lifecycle, SceneLoadCreatesEverythingBeforeAnyStartThenRunsTheFrameInOrder) {
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "A", "components": [{"type": "test.Recorder", "label": "a"}]},
        {"name": "B", "components": [{"type": "test.Recorder", "label": "b"}]}]})"));
    // No step has run yet, so these hooks come from LoadScene itself. Awake and OnEnable run as a
    // pair for one object before the next object gets its Awake.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Journal().clear();

    world.Step(1, 0.02f);  // exactly one fixed step
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update",
                                                   "a.LateUpdate", "b.LateUpdate"}))
        << "no FixedUpdate before Start; Start before the first Update";
    Journal().clear();

    // The same step length now gives a FixedUpdate, because both components were started in the
    // frame before. It runs ahead of Update.
    world.Step(1, 0.02f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update",
                                                   "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "A", "components": [
        {"type": "test.Recorder", "label": "a", "recordFrames": false}],
        "children": [{"name": "Child", "components": [{"type": "test.Recorder", "label": "c",
                      "recordFrames": false}]}]}]})"));
    // Lets Start happen now, so that the journal cleared below holds nothing but the teardown.
    // With recordFrames off the per-frame hooks stay out of it as well.
    world.Step();
    GameObject* a = world.Find("A");
    engine::Ref<GameObject> ref(a);
    engine::Ref<Recorder> child(world.Find("A/Child")->GetComponent<Recorder>());
    Journal().clear();

    // This only marks the object. The reference stays valid until the step below finishes the
    // frame.
    engine::Destroy(*a);
    EXPECT_TRUE(ref) << "still there for the rest of the frame";
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child);
    // Within one tree the whole subtree is disabled first and destroyed afterwards, parent before
    // child in both passes.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.OnDisable", "c.OnDisable", "a.OnDestroy",
                                                   "c.OnDestroy"}));
    EXPECT_EQ(world.Find("A"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
    GameObject& object = GameObject::Create("Doomed");
    engine::Ref<GameObject> ref(&object);
    engine::Destroy(object, 0.5f);
    // Nine frames of 0.05 reach 0.45 s, short of the 0.5 s delay; the two frames below reach 0.55
    // s. Neither check sits exactly on 0.5, where float rounding could decide the result.
    world.StepSeconds(0.45f, 0.05f);
    EXPECT_TRUE(ref);
    world.StepSeconds(0.1f, 0.05f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ObjectInactiveAtLoadIsCreatedOnlyWhenFirstActivated) {
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Hidden", "active": false,
        "components": [{"type": "test.Recorder", "label": "h", "recordFrames": false}]}]})"));
    world.Step(3);
    EXPECT_TRUE(Journal().empty());

    GameObject* hidden = world.FindIncludingInactive("Hidden");
    // Awake and OnEnable run inside this call, since the journal is compared before any step.
    // Start waits for the next frame.
    hidden->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
    world.Step();
    // Going off and on between two frames is not merged: both hooks are recorded, and Start does
    // not run again.
    hidden->SetActive(false);
    hidden->SetActive(true);
    world.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"h.Awake", "h.OnEnable", "h.Start",
                                                   "h.OnDisable", "h.OnEnable"}))
        << "Awake and Start once; enable and disable each time";
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndADisabledComponentGetsNoUpdates) {
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "P", "children": [
        {"name": "C", "components": [{"type": "test.Recorder", "label": "c"}]}]}]})"));
    world.Step();
    Journal().clear();
    world.Find("P")->SetActive(false);
    world.Step();
    // This recorder does record frames, so the single line also proves that no update reached it
    // in the step after its parent went inactive.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(world.FindIncludingInactive("P/C")->activeInHierarchy());
    // The child's own flag is untouched by its parent. That is why activating P alone is enough to
    // bring C back below.
    EXPECT_TRUE(world.FindIncludingInactive("P/C")->activeSelf());

    world.FindIncludingInactive("P")->SetActive(true);
    auto* recorder = world.Find("P/C")->GetComponent<Recorder>();
    recorder->SetEnabled(false);
    // Clears after SetEnabled, so the hooks from reactivating and disabling are gone and an empty
    // journal means the step sent no updates.
    Journal().clear();
    world.Step();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Lifecycle, ExecutionOrderRunsLowerFirstWhateverTheCreationOrder) {
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "A", "components": [{"type": "test.Recorder", "label": "a", "recordFrames": false}]},
        {"name": "E", "components": [{"type": "test.EarlyRecorder", "label": "e", "recordFrames": false}]}]})"));
    world.Step();
    // The early recorder has execution order -100, so it goes first in both phases although A
    // comes first in the scene. OnEnable lines are left out of the comparison.
    EXPECT_EQ(Without(Journal(), "OnEnable"),
              (std::vector<std::string>{"e.Awake", "a.Awake", "e.Start", "a.Start"}));
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeIsCreatedAtOnceAndStartsBeforeItsFirstUpdate) {
    GameObject& object = GameObject::Create("Late");
    auto& recorder = object.AddComponent<Recorder>();
    // Too late for the first two hooks: AddComponent has already run them under the default label
    // "r". Hooks from here on are recorded as "late".
    recorder.label = "late";
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Journal().clear();
    world.Step(1, 0.01f);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

namespace {

// Removes its object as it starts.
class SelfDestroyer : public Recorder {
    FACILITY_COMPONENT(SelfDestroyer, Recorder)

protected:
    void Start() override {
        // Records "r.Start" before asking for the destroy. The object lives until the end of the
        // frame, so the request is made from its own running hook.
        Recorder::Start();
        engine::Runtime::Current().Destroy(gameObject());
    }
};

// Makes one object with a recorder (or a self-destroyer) in its first update.
class Spawner : public engine::Component {
    FACILITY_COMPONENT(Spawner, engine::Component)

public:
    // Read in the first Update, so it must be set before the next step.
    bool destroyOnStart = false;

private:
    void Update() override {
        // Makes one object per spawner, however many frames follow.
        if (spawned) return;
        spawned = true;
        Journal().push_back("spawn");
        GameObject& made = GameObject::Create("Made");
        if (destroyOnStart)
            made.AddComponent<SelfDestroyer>();
        else
            made.AddComponent<Recorder>();
    }
    bool spawned = false;
};

void Spawner::Reflect(engine::Reflector<Spawner>&) {}
void SelfDestroyer::Reflect(engine::Reflector<SelfDestroyer>&) {}

}  // namespace

FACILITY_REGISTER_IN_PROGRAM(SelfDestroyer)
FACILITY_REGISTER_IN_PROGRAM(Spawner)

TEST_F(Lifecycle, ObjectsMadeDuringUpdateStartThatFrameAndUpdateFromTheNext) {
    world.Step();
    GameObject& spawner = GameObject::Create("Spawner");
    spawner.AddComponent<Spawner>();
    Journal().clear();
    world.Step(1, 0.01f);
    // The made object starts in the frame that created it, yet "r.Update" is absent until the next
    // step.
    EXPECT_EQ(Without(Journal(), "LateUpdate"),
              (std::vector<std::string>{"spawn", "r.Awake", "r.OnEnable", "r.Start"}));
    Journal().clear();
    world.Step(1, 0.01f);
    EXPECT_EQ(Without(Journal(), "LateUpdate"), (std::vector<std::string>{"r.Update"}));

    // A destroy in that start takes effect at the end of the frame the object appeared in.
    GameObject::Find("Made")->name = "Old";
    // The first object has just been renamed, so the closing search for "Made" can match only the
    // one this second spawner makes.
    spawner.AddComponent<Spawner>().destroyOnStart = true;
    Journal().clear();
    world.Step(1, 0.01f);
    // The older object is still updating under the same label "r", so all update lines must go
    // before the two can be told apart.
    EXPECT_EQ(Without(Without(Journal(), "LateUpdate"), "Update"),
              (std::vector<std::string>{"spawn", "r.Awake", "r.OnEnable", "r.Start", "r.OnDisable",
                                        "r.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("Made"), nullptr);
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    GameObject& object = GameObject::Create("Counter");
    object.AddComponent<Recorder>();
    world.Step();
    auto fixedSteps = [&] {
        return std::count(Journal().begin(), Journal().end(), std::string("r.FixedUpdate"));
    };
    Journal().clear();
    world.Step(10, 0.05f);  // 0.5 s of game time
    // 0.5 s in 25 steps is 0.02 s per fixed step. A frame of 0.05 s holds two and a half of them,
    // so the remainder has to carry over between frames.
    EXPECT_EQ(fixedSteps(), 25);

    Journal().clear();
    // Scale zero stops game time and with it the fixed steps, while the unscaled delta still
    // reports the real frame length.
    engine::Time::SetTimeScale(0);
    world.Step(10, 0.05f);
    EXPECT_EQ(fixedSteps(), 0);
    EXPECT_EQ(engine::Time::deltaTime(), 0);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.05f);
}

// Tearing down many roots (a scene switch, or many destroyed in one frame) runs every hook once,
// object by object in the roots' order, and leaves the other roots in their order.
TEST_F(Lifecycle, ManyRootsGoWithEveryHookOnceInOrder) {
    constexpr int kRoots = 50000;
    std::string scene = R"({"objects": [)";
    for (int i = 0; i < kRoots; ++i)
        scene += std::string(i ? "," : "") + R"({"name": "R)" + std::to_string(i) +
                 R"(", "components": [{"type": "test.Recorder", "label": ")" + std::to_string(i) +
                 R"(", "recordFrames": false}], "children": [{"name": "C"}]})";
    scene += "]}";
    ASSERT_TRUE(world.LoadScene(scene));
    world.Step();

    Journal().clear();
    // Taken before any destroy. Destruction waits for the end of the frame, so the pointers stay
    // valid throughout the loop.
    const auto roots = world.runtime().activeScene().Roots();
    ASSERT_EQ(roots.size(), size_t{kRoots});
    for (int i = 0; i < kRoots; i += 2) engine::Destroy(*roots[static_cast<size_t>(i)]);
    world.Step();
    std::vector<std::string> expected;
    // Even roots go: "0.OnDisable", "0.OnDestroy", "2.OnDisable" and so on. Separate roots are
    // finished one at a time, unlike the objects inside one tree.
    for (int i = 0; i < kRoots; i += 2)
        expected.insert(expected.end(),
                        {std::to_string(i) + ".OnDisable", std::to_string(i) + ".OnDestroy"});
    EXPECT_EQ(Journal(), expected);
    const auto left = world.runtime().activeScene().Roots();
    ASSERT_EQ(left.size(), size_t{kRoots / 2});
    // The odd roots remain, so index 0 is R1, index 1 is R3 and index 2 is R5.
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i]->name, "R" + std::to_string(2 * i + 1));

    Journal().clear();
    // Loading an empty scene tears down the 25000 roots that are left. It happens within the call,
    // as no step comes before the comparison.
    ASSERT_TRUE(world.LoadScene(R"({"objects": []})", "Next"));
    expected.clear();
    for (int i = 1; i < kRoots; i += 2)
        expected.insert(expected.end(),
                        {std::to_string(i) + ".OnDisable", std::to_string(i) + ".OnDestroy"});
    EXPECT_EQ(Journal(), expected);
}

}  // namespace
