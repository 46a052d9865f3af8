/*
 * Checks how scenes are loaded, switched and queried, how bad content is refused, and how services
 * reach a running scene. A case usually writes small JSON files or passes JSON text, builds a
 * World, loads, steps frames where work is put off to the end of a frame, and then inspects the
 * tree or the log. Two small components note in Awake what they find, which shows what was already
 * in place at that moment. Service types are listed before the World that is to offer them is
 * built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Recorder.h"
#include "RefusedScene.h"
#include "engine/Assets.h"
#include "engine/ServiceTypes.h"
#include "engine/Template.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"

using engine::GameObject;
using engine::testing::ContentFolder;
using engine::testing::World;

namespace {

// The order in build.json gives the build indexes: Menu is 0 and Game is 1. Marker's recorder
// refers to its own child through "./Tip", so a test can tell whether a copy points at its own Tip
// or at another one.
ContentFolder TwoScenes() {
    ContentFolder content;
    content.Write("build.json", R"({"scenes": ["Menu", "Game"]})")
        .Write("scenes/Menu.json", R"({"objects": [{"name": "MenuRoot"}]})")
        .Write("scenes/Game.json",
               R"({"objects": [{"name": "GameRoot", "children": [{"name": "Inner"}]}]})")
        .Write("templates/Marker.json", R"({"name": "Marker", "tag": "marker", "components": [
               {"type": "test.Recorder", "label": "m", "recordFrames": false, "other": "./Tip"}],
               "children": [{"name": "Tip"}]})");
    return content;
}

TEST(Scenes, BuildListLoadsByNameAndIndexAtTheEndOfTheFrame) {
    ContentFolder content = TwoScenes();
    World world(content.root);
    ASSERT_EQ(world.runtime().BuildList(), (std::vector<std::string>{"Menu", "Game"}));
    ASSERT_TRUE(world.LoadSceneFile("Menu"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 0);

    // Index 1 is the second name in build.json, Game. Unlike LoadSceneFile above, which has
    // switched by the time it returns, this only asks for the switch.
    engine::SceneManager::LoadScene(1);
    EXPECT_NE(world.Find("MenuRoot"), nullptr) << "the switch waits for the end of the frame";
    world.Step();
    EXPECT_EQ(world.Find("MenuRoot"), nullptr);
    EXPECT_NE(world.Find("GameRoot/Inner"), nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Game");
}

TEST(Scenes, BackgroundLoadReportsProgressAndHoldsAtNinetyPercentUntilAllowed) {
    ContentFolder content = TwoScenes();
    World world(content.root);
    ASSERT_TRUE(world.LoadSceneFile("Menu"));
    auto op = engine::SceneManager::LoadSceneAsync("Game");
    // Has to be set before the first step, or the load would be free to go live as soon as it is
    // ready.
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        world.Step();
        seen.push_back(op->progress());
    }
    // The vectors compare floats exactly, so progress has to return these very values and not sums
    // that merely come close to them.
    EXPECT_EQ(seen, (std::vector<float>{0.3f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_NE(world.Find("MenuRoot"), nullptr);
    op->allowSceneActivation = true;
    // Once activation is allowed, a single further frame completes the switch and takes progress
    // from 0.9 to 1.
    world.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(world.Find("GameRoot"), nullptr);
}

TEST(Scenes, ObjectsMarkedToSurviveOutliveTheLoadAndOthersTestFalse) {
    ContentFolder content = TwoScenes();
    World world(content.root);
    ASSERT_TRUE(world.LoadSceneFile("Menu"));
    GameObject& keeper = GameObject::Create("Keeper");
    engine::DontDestroyOnLoad(keeper);
    // A Ref can still be tested after its object is gone, whereas the plain pointer that Find
    // returns would dangle after the next load.
    engine::Ref<GameObject> menuRoot(world.Find("MenuRoot"));
    ASSERT_TRUE(world.LoadSceneFile("Game"));
    EXPECT_FALSE(menuRoot);
    EXPECT_EQ(GameObject::Find("Keeper"), &keeper);
}

TEST(Scenes, TemplatesAndClonesAreLiveCopiesWithInnerReferencesPointingAtTheCopy) {
    ContentFolder content = TwoScenes();
    World world(content.root);
    GameObject* marker = world.runtime().InstantiateTemplate("templates/Marker.json");
    ASSERT_NE(marker, nullptr);
    auto* recorder = marker->GetComponent<test::Recorder>();
    // Inside a template "./Tip" starts at the object that holds the component, so it has to lead
    // to the Tip of this instance.
    EXPECT_EQ(recorder->other.get(), &marker->transform().Find("Tip")->gameObject());
    EXPECT_EQ(GameObject::FindWithTag("marker"), marker);

    GameObject& copy = engine::Instantiate(*marker);
    EXPECT_EQ(copy.name, "Marker(Clone)");
    auto* copied = copy.GetComponent<test::Recorder>();
    EXPECT_EQ(copied->label, "m");
    // A plain copy of the field would still point at the Tip of the first marker. The clone's
    // reference has to be moved over to the clone's own child.
    EXPECT_EQ(copied->other.get(), &copy.transform().Find("Tip")->gameObject());
    // The two are the marker and its clone; the template they come from does not count as an
    // object of the scene.
    EXPECT_EQ(engine::FindObjectsOfType<test::Recorder>().size(), 2u);
}

namespace {

// Remembers where its object stood when it was created.
class PoseProbe : public engine::Component {
    FACILITY_COMPONENT(PoseProbe, engine::Component)

public:
    glm::vec3 createdAt{0.0f};
    glm::vec3 childCreatedAt{0.0f};

private:
    // Awake runs while the object is being made, so a pose that was set only afterwards would show
    // up here as the wrong one.
    void Awake() override {
        createdAt = transform().position();
        // An object without children leaves childCreatedAt at zero, since GetChild(0) would have
        // nothing to return.
        if (transform().childCount() > 0) childCreatedAt = transform().GetChild(0)->position();
    }
};

void PoseProbe::Reflect(engine::Reflector<PoseProbe>&) {}

}  // namespace

FACILITY_REGISTER_IN_PROGRAM(PoseProbe)

TEST(Scenes, ATemplatePlacedAtAPoseIsThereWhenItsComponentsAreCreated) {
    ContentFolder content;
    // The template's own position of 9, 9, 9 is far from the pose asked for below, so a probe
    // created before the pose was applied would record the nines.
    content.Write("templates/Remains.json", R"({"name": "Remains", "position": [9, 9, 9],
        "components": [{"type": "PoseProbe"}], "children": [{"name": "Bone", "position": [1, 0, 0]}]})");
    World world(content.root);
    ASSERT_TRUE(world.LoadScene(R"({"objects": []})"));
    auto asset = world.runtime().assets().Load<engine::Template>("templates/Remains.json");
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    GameObject* made = world.runtime().Instantiate(*asset, {2, 0, 3}, turned);
    ASSERT_NE(made, nullptr);
    auto* probe = made->GetComponent<PoseProbe>();
    EXPECT_EQ(probe->createdAt, glm::vec3(2, 0, 3));
    // A quarter turn about y takes the bone's offset (1, 0, 0) to (0, 0, -1). Added to the root at
    // (2, 0, 3) that gives (2, 0, 2), which shows that both the turn and the position were applied
    // before Awake. The turn is not exact in floats, hence the tolerance.
    EXPECT_NEAR(probe->childCreatedAt.x, 2, 1e-5f);
    EXPECT_NEAR(probe->childCreatedAt.z, 2, 1e-5f);
    // The dot product of two unit quaternions is 1 when they are the same rotation.
    EXPECT_NEAR(glm::dot(made->transform().rotation(), turned), 1, 1e-5f);
}

TEST(Scenes, QueriesSeeActiveObjectsUnlessAskedForInactiveOnes) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "On", "tag": "enemy", "components": [{"type": "test.Recorder", "recordFrames": false}]},
        {"name": "Off", "tag": "enemy", "active": false,
         "components": [{"type": "test.Recorder", "recordFrames": false}]}]})"));
    // Both objects have the same tag and the same component, so the counts below differ only
    // because of the active flag.
    EXPECT_EQ(engine::FindObjectsOfType<test::Recorder>().size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<test::Recorder>(true).size(), 2u);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("enemy").size(), 1u);
    EXPECT_EQ(GameObject::Find("Off"), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<test::Recorder>()->name(), "On");
}

// Whole-tree queries are kept between changes of the tree; each kind of change shows at once.
TEST(Scenes, QueriesFollowEveryChangeOfTheTreeAtOnce) {
    // One change to the tree, with the owners' names expected from the query for active objects
    // and from the one that includes inactive ones, in the order they are returned.
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        std::vector<std::string> found, foundWithInactive;
    };
    // Looks among inactive objects too, because the "activated" case has to reach C while it is
    // still off.
    const auto find = [](World& world, const char* name) {
        return world.FindIncludingInactive(std::string("Shelf/") + name);
    };
    // Names come in tree order, a parent before its children: with A moved under B the walk meets
    // B, then A, then C. D is created outside Shelf and follows it. Destroying B leaves A, since
    // only in the "reparented" case would A be below it.
    const Case cases[] = {
        {"nothing", [](World&) {}, {"A", "B"}, {"A", "B", "C"}},
        {"made",
         [](World&) { GameObject::Create("D").AddComponent<test::Recorder>(); },
         {"A", "B", "D"},
         {"A", "B", "C", "D"}},
        {"deactivated", [&](World& w) { find(w, "A")->SetActive(false); }, {"B"}, {"A", "B", "C"}},
        {"activated",
         [&](World& w) { find(w, "C")->SetActive(true); },
         {"A", "B", "C"},
         {"A", "B", "C"}},
        {"reparented",
         [&](World& w) { find(w, "A")->transform().SetParent(&find(w, "B")->transform()); },
         {"B", "A"},
         {"B", "A", "C"}},
        {"reordered",
         [&](World& w) { find(w, "B")->transform().SetAsFirstSibling(); },
         {"B", "A"},
         {"B", "A", "C"}},
        {"component destroyed",
         [&](World& w) { engine::Destroy(*find(w, "A")->GetComponent<test::Recorder>()); },
         {"B"},
         {"B", "C"}},
        {"object destroyed", [&](World& w) { engine::Destroy(*find(w, "B")); }, {"A"}, {"A", "C"}},
    };
    const auto names = [](bool includeInactive) {
        std::vector<std::string> all;
        for (auto* r : engine::FindObjectsOfType<test::Recorder>(includeInactive))
            all.push_back(r->gameObject().name);
        return all;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Shelf", "children": [
            {"name": "A", "components": [{"type": "test.Recorder", "recordFrames": false}]},
            {"name": "B", "components": [{"type": "test.Recorder", "recordFrames": false}]},
            {"name": "C", "active": false,
             "components": [{"type": "test.Recorder", "recordFrames": false}]}]}]})"));
        // Both queries are asked before the change so that there is a kept answer to go stale.
        // Without these two calls the checks after the change would pass even if nothing ever
        // discarded it.
        EXPECT_EQ(names(false), (std::vector<std::string>{"A", "B"}));  // kept from here on
        EXPECT_EQ(names(true), (std::vector<std::string>{"A", "B", "C"}));
        c.change(world);
        EXPECT_EQ(names(false), c.found);
        EXPECT_EQ(names(true), c.foundWithInactive);
        // Destroyed things are removed only as the frame goes by, yet the queries above already
        // leave them out. Asking again after a step shows that the actual removal does not alter
        // the answer.
        world.Step();
        EXPECT_EQ(names(false), c.found);
    }
}

struct BadContent {
    // Also becomes the name of the test, so it must be unique in the list and hold only letters,
    // digits and spaces.
    const char* what;
    const char* scene;
    const char* expected;  // part of the one error line
};

class ContentErrors : public ::testing::TestWithParam<BadContent> {};

TEST_P(ContentErrors, StopTheLoadWithOneErrorNamingThePlaceAndKeepThePreviousScene) {
    ContentFolder content;
    // The helper loads a good scene first, so each case also shows that a refused load leaves the
    // running scene alone.
    ExpectSceneRefused(content, GetParam().scene, GetParam().expected);
}

// Each scene breaks one step of loading. 1e999 already fails in the parser, while
// 18446744073709551615, which is 2^64 - 1, is parsed and then found too large for the int field.
// The last case has two faults, a numeric name and a numeric label; the error expected is the one
// about the name, and it is placed at the parent "A" because the child has no usable name to show
// in a path.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ContentErrors,
    ::testing::Values(
        BadContent{"not json", R"({"objects": [)", "not valid JSON"},
        BadContent{"number no double holds", R"({"objects": [{"name": "A", "layer": 1e999}]})",
                   "not valid JSON"},
        BadContent{"unknown type",
                   R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   "object \"A\": unknown component type \"Nope\""},
        BadContent{"unknown field",
                   R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
                       {"type": "test.Recorder", "colour": 1}]}]}]})",
                   "object \"A/B\", field \"test.Recorder.colour\": unknown field"},
        BadContent{
            "wrong type",
            R"({"objects": [{"name": "A", "components": [{"type": "test.Recorder", "label": 5}]}]})",
            "field \"test.Recorder.label\": expected a string"},
        BadContent{
            "missing path",
            R"({"objects": [{"name": "A", "components": [{"type": "test.Recorder", "other": "Ghost/X"}]}]})",
            "field \"test.Recorder.other\": no object at path \"Ghost/X\""},
        BadContent{
            "missing asset",
            R"({"objects": [{"name": "A", "components": [{"type": "test.Recorder", "text": "lang/none.xml"}]}]})",
            "field \"test.Recorder.text\": lang/none.xml: file not found"},
        BadContent{
            "whole number beyond every integer",
            R"({"objects": [{"name": "A", "components": [{"type": "test.Recorder", "received": 18446744073709551615}]}]})",
            "field \"test.Recorder.received\": number 18446744073709551615 out of range"},
        BadContent{"name that is not a string",
                   R"({"objects": [{"name": "A", "children": [{"name": 7, "components": [
                       {"type": "test.Recorder", "label": 5}]}]}]})",
                   "object \"A\", field \"name\": the name of a child must be a string, got a "
                   "number 7"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "wrong type"
        // becomes "wrong_type".
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(Scenes, AMissingSceneFileIsAnErrorNotACrash) {
    World world;
    EXPECT_FALSE(world.LoadSceneFile("NoSuchScene"));
    // at(0) throws when the log is empty, so a load that fails silently fails the test cleanly
    // instead of reading past the end.
    EXPECT_NE(world.log().Texts(engine::LogLevel::Error).at(0).find("file not found"),
              std::string::npos);
}

}  // namespace

namespace {

TEST(Assets, AMissingPictureShowsAsAPlaceholderWithOneWarning) {
    engine::testing::World world;
    auto sprite = world.runtime().assets().Load<engine::Sprite>("sprites/none.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width(), 2);
    EXPECT_EQ((std::vector<unsigned char>(sprite->Pixels().begin(), sprite->Pixels().begin() + 4)),
              (std::vector<unsigned char>{255, 0, 255, 255}));
    // Asks for the pixels once more, so that a warning given on each use would raise the count
    // checked below.
    sprite->Pixels();
    const auto warnings = world.log().Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("sprites/none.png"), std::string::npos) << warnings[0];
}

}  // namespace

namespace {

// Repeats open and close as whole pieces around inner: Nested(2, "[", "x", "]") gives "[[x]]". The
// text grows in loops, so building even 100000 levels needs no recursion here.
std::string Nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// How deep anything recurses must not be up to the file: deeply nested content is refused
// while it is parsed, with the file named, and what is nested as deep as content goes loads.
TEST(Scenes, ContentNestedTooDeepIsRefusedNamingTheFile) {
    struct Case {
        const char* what;
        std::string scene;
        bool loads;
    };
    // Each repetition opens an object and its children array, which are two levels of JSON. With
    // the outer object, its list and the innermost object, 100 repetitions make 203 levels and
    // stay under the limit of 256, while 16000 go far beyond it.
    const std::string object = R"({"name": "A", "children": [)";
    // The depth sits in children, in settings and in a component's field, since the limit has to
    // hold wherever in the file the nesting occurs.
    const std::vector<Case> cases = {
        {"children 16000 deep",
         R"({"objects": [)" + Nested(16000, object, R"({"name": "B"})", "]}") + "]}", false},
        {"settings 100000 deep", R"({"settings": {"a": )" + Nested(100000, "[", "", "]") + "}}",
         false},
        {"a field 100000 deep",
         R"({"objects": [{"name": "A", "components": [{"type": "test.Recorder", "label": )" +
             Nested(100000, "{\"a\": ", "1", "}") + "}]}]}",
         false},
        {"children 100 deep",
         R"({"objects": [)" + Nested(100, object, R"({"name": "B"})", "]}") + "]}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentFolder content;
        content.Write("build.json", R"({"scenes": ["Deep"]})").Write("scenes/Deep.json", c.scene);
        World world(content.root);
        EXPECT_EQ(world.LoadSceneFile("Deep"), c.loads);
        const auto errors = world.log().Texts(engine::LogLevel::Error);
        // A scene within the limit has to load without any error, so there is no message to
        // examine.
        if (c.loads) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("scenes/Deep.json: nested more than 256 levels deep"),
                  std::string::npos)
            << errors[0];
    }
}

}  // namespace

namespace {

// Counts the scenes that went live under it.
class ProbeService : public engine::Service {
public:
    int scenesLoaded = 0;
    // Counts calls, so a test can tell a scene reported once from one reported twice or not at
    // all.
    void OnSceneLoaded(engine::Scene&) override { ++scenesLoaded; }
};

// Looks for the probe service as its scene goes live.
class ServiceSeeker : public engine::Component {
    FACILITY_COMPONENT(ServiceSeeker, engine::Component)

public:
    bool foundInAwake = false;

private:
    void Awake() override {
        // Only the result is kept, so a missing service leaves the flag false and the test reports
        // it after the load.
        foundInAwake = engine::Runtime::Current().FindService<ProbeService>() != nullptr;
    }
};

void ServiceSeeker::Reflect(engine::Reflector<ServiceSeeker>&) {}

// A service found through the interface it is listed as, and an interface nothing implements.
class ProbeInterface : public engine::Service {
public:
    virtual int Answer() const = 0;
};

class ProbeImplementation final : public ProbeInterface {
public:
    int Answer() const override { return 42; }
};

class UnlistedInterface : public engine::Service {
public:
    virtual void Nothing() = 0;
};

}  // namespace

FACILITY_REGISTER_IN_PROGRAM(ServiceSeeker)

namespace {

TEST(Services, ThoseTheLibrariesListExistBeforeASceneGoesLiveAndHearItLoad) {
    // Listed before the World is built, so that the service is there by the time LoadScene runs
    // Awake on the seeker.
    engine::ServiceTypes::Instance().Add<ProbeService>();
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "A", "components": [
        {"type": "ServiceSeeker"}]}]})"));
    EXPECT_TRUE(world.Find("A")->GetComponent<ServiceSeeker>()->foundInAwake);
    EXPECT_EQ(world.runtime().FindService<ProbeService>()->scenesLoaded, 1);
}

TEST(Services, AnInterfaceMakesTheServiceListedAsItOnceAndNothingElse) {
    // The first type is the one that gets built, the second the interface it can be asked for by.
    engine::ServiceTypes::Instance().Add<ProbeImplementation, ProbeInterface>();
    World world;
    ProbeInterface& byInterface = world.runtime().GetService<ProbeInterface>();
    EXPECT_EQ(byInterface.Answer(), 42);
    // Asking by class and asking by interface must lead to one object; a second instance would
    // have a different address.
    EXPECT_EQ(&byInterface, &world.runtime().GetService<ProbeImplementation>());
    EXPECT_EQ(&byInterface, world.runtime().FindService<ProbeInterface>());
    // No class was listed for this interface, and being abstract it cannot be built itself, so the
    // request throws.
    EXPECT_THROW(world.runtime().GetService<UnlistedInterface>(), std::logic_error);
}

}  // namespace
