/*
 * Checks that a template instance builds the right objects, that its overrides change only what
 * they name, and that a faulty one is refused with an error that says where. Door() writes two
 * templates, one nested in the other; a case puts an instance of them into a scene, loads it, and
 * inspects the result by path or as a text dump of the whole tree. References are turned into
 * paths first, so expectations are plain strings. Paths in a template start at the root name
 * written there, paths in an instance's fields at the scene's names, and both may start with "./".
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "Recorder.h"
#include "RefusedScene.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"

using engine::GameObject;
using engine::testing::ContentFolder;
using engine::testing::World;

namespace {

// A list of references: read twice, the first read's fixups would point into a freed list.
class Links : public engine::Component {
    FACILITY_COMPONENT(Links, engine::Component)

public:
    std::vector<engine::Ref<GameObject>> targets;
};

// Content can set only the fields named here; another name in a component's JSON is refused as an
// unknown field.
void Links::Reflect(engine::Reflector<Links>& r) {
    r.Field("targets", &Links::targets);
}

}  // namespace

FACILITY_REGISTER_IN_PROGRAM(Links)

namespace {

// A door whose leaf is a template of its own, so every case also goes through a nested instance.
ContentFolder Door() {
    // Leaf's recorder says "Leaf/Knob", which has to work although Leaf ends up at
    // Door/Frame/Leaf. Its label is written in Leaf.json and again where Door.json places it, so a
    // scene's override makes a third layer. Door has two Links, the second with an empty list, so
    // that a case can address one component among several of the same type.
    ContentFolder content;
    content
        .Write("templates/Leaf.json", R"({"name": "Leaf", "components": [
            {"type": "test.Recorder", "label": "leaf", "recordFrames": false, "other": "Leaf/Knob"}],
            "children": [{"name": "Knob"}]})")
        .Write("templates/Door.json", R"({"name": "Door", "tag": "door", "layer": 3,
            "position": [1, 0, 0], "components": [
              {"type": "test.Recorder", "label": "door", "recordFrames": false,
               "other": "Door/Frame/Leaf"},
              {"type": "Links", "targets": ["Door/Frame", "./Frame/Leaf/Knob"]},
              {"type": "Links", "targets": []}],
            "children": [{"name": "Frame", "children": [
              {"template": "templates/Leaf.json",
               "fields": {"test.Recorder": {"label": "door's leaf"}}}]}]})");
    return content;
}

// A reference that leads nowhere becomes the text "null", so a wrong result shows up as a string
// difference and not as a crash.
std::string PathOf(const GameObject* object) {
    return object ? object->Path() : "null";
}

// Puts a semicolon after each path, the last one included: two targets may read
// "Door/Frame;Door/Sign;", and an empty list gives an empty string.
std::string Targets(const Links& links) {
    std::string out;
    for (const auto& target : links.targets) out += PathOf(target.get()) + ";";
    return out;
}

struct OverrideCase {
    // Becomes the name of the test once other characters are replaced by underscores, so two
    // entries may not differ in punctuation alone.
    const char* what;
    const char* instance;  // one object of the scene's "objects"
    // Runs after the scene has loaded without error.
    std::function<void(World&)> check;
};

class TemplateOverrides : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(TemplateOverrides, ChangeOnlyWhatTheInstanceWritesAndPathsStayInsideTheInstance) {
    ContentFolder content = Door();
    World world(content.root);
    // Elsewhere stands beside the instance so that a case can refer to something outside it. The
    // streamed text is evaluated only if the load fails, which is when the log has an error for
    // at(0) to return.
    ASSERT_TRUE(world.LoadScene(std::string(R"({"objects": [{"name": "Elsewhere"}, )") +
                                GetParam().instance + "]}"))
        << world.log().Texts(engine::LogLevel::Error).at(0);
    GetParam().check(world);
}

// Also an inactive object.
GameObject& Found(World& world, const std::string& path) {
    // Splits the path at its first slash: "Door/Frame/Leaf" is looked up as the root "Door" and
    // then as "Frame/Leaf" below it. Without a slash the position is npos, and substr(0, npos) is
    // the whole path.
    const size_t slash = path.find('/');
    for (GameObject* root : world.runtime().activeScene().Roots()) {
        if (root->name != path.substr(0, slash)) continue;
        if (slash == std::string::npos) return *root;
        // If nothing is found below this root the loop goes on, because another root may have the
        // same name.
        if (engine::Transform* below = root->transform().Find(path.substr(slash + 1)))
            return below->gameObject();
    }
    // Throwing lets the function return a reference, and it makes a bare call to Found a check
    // that the object exists.
    throw std::runtime_error("no object " + path);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, TemplateOverrides,
    ::testing::Values(
        OverrideCase{"as written", R"({"template": "templates/Door.json"})",
                     [](World& w) {
                         GameObject& door = Found(w, "Door");
                         EXPECT_EQ(door.tag, "door");
                         EXPECT_EQ(door.layer, 3);
                         EXPECT_EQ(door.transform().localPosition(), glm::vec3(1, 0, 0));
                         auto* recorder = door.GetComponent<test::Recorder>();
                         EXPECT_EQ(recorder->label, "door");
                         // The reference as Door.json wrote it, resolved to an object of this
                         // instance.
                         EXPECT_EQ(PathOf(recorder->other.get()), "Door/Frame/Leaf");
                         EXPECT_EQ(Targets(*door.GetComponent<Links>()),
                                   "Door/Frame;Door/Frame/Leaf/Knob;");
                         auto* leaf = Found(w, "Door/Frame/Leaf").GetComponent<test::Recorder>();
                         // Door.json gives its nested Leaf this label, and that wins over the
                         // "leaf" in Leaf.json.
                         EXPECT_EQ(leaf->label, "door's leaf");
                         // Leaf.json wrote "Leaf/Knob", a path from its own root, and it has to
                         // resolve within the nested instance although no root of the scene is
                         // called Leaf.
                         EXPECT_EQ(PathOf(leaf->other.get()), "Door/Frame/Leaf/Knob");
                     }},
        OverrideCase{"own properties, renamed",
                     R"({"template": "templates/Door.json", "name": "Exit", "tag": "exit",
                         "layer": 5, "active": false, "position": [4, 0, 2],
                         "scale": [2, 2, 2]})",
                     [](World& w) {
                         GameObject& door = Found(w, "Exit");
                         EXPECT_EQ(door.tag, "exit");
                         EXPECT_EQ(door.layer, 5);
                         EXPECT_FALSE(door.activeSelf());
                         // The instance's position replaces the template's; if the two were added,
                         // x would be 5 and not 4.
                         EXPECT_EQ(door.transform().localPosition(), glm::vec3(4, 0, 2));
                         EXPECT_EQ(door.transform().localScale(), glm::vec3(2, 2, 2));
                         // The template's own paths say "Door/…" and still find its objects.
                         EXPECT_EQ(PathOf(door.GetComponent<test::Recorder>()->other.get()),
                                   "Exit/Frame/Leaf");
                         EXPECT_EQ(Targets(*door.GetComponent<Links>()),
                                   "Exit/Frame;Exit/Frame/Leaf/Knob;");
                     }},
        OverrideCase{"one field; the others stay the template's",
                     R"({"template": "templates/Door.json",
                         "fields": {"test.Recorder": {"label": "changed", "enabled": false}}})",
                     [](World& w) {
                         auto* recorder = Found(w, "Door").GetComponent<test::Recorder>();
                         EXPECT_EQ(recorder->label, "changed");
                         EXPECT_FALSE(recorder->enabled());
                         // Recorder's own default is true, so false shows that the component still
                         // got the template's value although the instance wrote other fields of
                         // it.
                         EXPECT_FALSE(recorder->recordFrames);
                         EXPECT_EQ(PathOf(recorder->other.get()), "Door/Frame/Leaf");
                     }},
        OverrideCase{"a list of references, by the scene's paths, and the second of a type",
                     R"({"template": "templates/Door.json", "fields": {
                         "Links": {"targets": ["Elsewhere", "./Frame"]},
                         "Links[1]": {"targets": ["Door/Frame/Leaf"]}}})",
                     [](World& w) {
                         const auto links = Found(w, "Door").GetComponents<Links>();
                         // Stops the case here if the count is wrong, since links[1] below would
                         // read past the end.
                         ASSERT_EQ(links.size(), 2u);
                         // The written list replaces the template's two targets as a whole and
                         // adds nothing to them. "Elsewhere" is found from the scene's roots,
                         // "./Frame" from the object that holds the component.
                         EXPECT_EQ(Targets(*links[0]), "Elsewhere;Door/Frame;");
                         // Indexes count from 0, so "Links[1]" is the second one, whose list was
                         // empty in the template, and plain "Links" is the first.
                         EXPECT_EQ(Targets(*links[1]), "Door/Frame/Leaf;");
                     }},
        OverrideCase{"added components and children",
                     R"({"template": "templates/Door.json",
                         "components": [{"type": "test.EarlyRecorder", "label": "extra",
                                         "recordFrames": false, "other": "./Sign"}],
                         "children": [{"name": "Sign", "components": [
                           {"type": "Links", "targets": ["Door/Frame", "../Frame"]}]}]})",
                     [](World& w) {
                         GameObject& door = Found(w, "Door");
                         // Door's own recorder is a plain Recorder and does not match this type,
                         // so the lookup can only return the added component.
                         auto* extra = door.GetComponent<test::EarlyRecorder>();
                         ASSERT_NE(extra, nullptr);
                         EXPECT_EQ(extra->label, "extra");
                         // "./Sign" names a child that the same instance adds, so references have
                         // to be resolved after the added children exist.
                         EXPECT_EQ(PathOf(extra->other.get()), "Door/Sign");
                         // The scene's path and the step up from Sign lead to the same Frame.
                         EXPECT_EQ(Targets(*Found(w, "Door/Sign").GetComponent<Links>()),
                                   "Door/Frame;Door/Frame;");
                     }},
        OverrideCase{"objects of the template by path, through the nested instance",
                     R"({"template": "templates/Door.json", "overrides": {
                         "Frame": {"position": [0, 2, 0]},
                         "Frame/Leaf": {"active": false,
                           "fields": {"test.Recorder": {"label": "scene's leaf"}},
                           "children": [{"name": "Hinge"}]},
                         "Frame/Leaf/Knob": {"tag": "knob"}}})",
                     [](World& w) {
                         // Keys under "overrides" are paths below the instance's root and leave
                         // out the root's own name.
                         EXPECT_EQ(Found(w, "Door/Frame").transform().localPosition(),
                                   glm::vec3(0, 2, 0));
                         GameObject& leaf = Found(w, "Door/Frame/Leaf");
                         EXPECT_FALSE(leaf.activeSelf());
                         auto* recorder = leaf.GetComponent<test::Recorder>();
                         // The label is written in three places, "leaf" in Leaf.json, "door's
                         // leaf" in Door.json and this one in the scene. The outermost wins.
                         EXPECT_EQ(recorder->label, "scene's leaf");
                         // The override wrote only the label, so the reference that Leaf.json made
                         // is kept.
                         EXPECT_EQ(PathOf(recorder->other.get()), "Door/Frame/Leaf/Knob");
                         // The call itself is the check: Found throws if the added child is not
                         // there.
                         Found(w, "Door/Frame/Leaf/Hinge");
                         EXPECT_EQ(Found(w, "Door/Frame/Leaf/Knob").tag, "knob");
                     }}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores here, so "own properties,
        // renamed" becomes "own_properties__renamed".
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(Scenes, TwoInstancesOfATemplateEachReferToTheirOwnObjects) {
    ContentFolder content = Door();
    World world(content.root);
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Level", "children": [
        {"template": "templates/Door.json", "name": "A"},
        {"template": "templates/Door.json", "name": "B"}]}]})"));
    for (const char* name : {"Level/A", "Level/B"}) {
        GameObject& door = Found(world, name);
        // Both instances come from one template whose path says "Door/Frame/Leaf". Each has to
        // find the leaf below itself, under its own new name, and neither may lead to the other's.
        EXPECT_EQ(PathOf(door.GetComponent<test::Recorder>()->other.get()),
                  std::string(name) + "/Frame/Leaf");
    }
    // And an instance made while playing is built the same way.
    GameObject* made = world.runtime().InstantiateTemplate("templates/Door.json");
    ASSERT_NE(made, nullptr);
    // Compares the objects themselves, so a reference into one of the two doors already in the
    // scene would not pass.
    EXPECT_EQ(made->GetComponent<test::Recorder>()->other.get(),
              &made->transform().Find("Frame/Leaf")->gameObject());
}

// Every object with what a scene can give it, one line each, paths for references.
void Describe(const GameObject& object, std::ostringstream& out) {
    // Writes the object's own line before those of its children, so the order of siblings counts
    // when two dumps are compared. Numbers are printed with the stream's default six digits, which
    // hides tiny rounding differences between two ways of building the same tree.
    const engine::Transform& t = object.transform();
    const glm::vec3 p = t.localPosition(), s = t.localScale();
    const glm::quat r = t.localRotation();
    out << object.Path() << " tag=" << object.tag << " layer=" << object.layer
        << " active=" << object.activeSelf() << " p=" << p.x << "," << p.y << "," << p.z
        << " r=" << r.w << "," << r.x << "," << r.y << "," << r.z << " s=" << s.x << "," << s.y
        << "," << s.z;
    // Asking for the base type returns the components of every kind, in order, so a component that
    // is missing, extra or out of place changes the text.
    for (const engine::Component* c : object.GetComponents<engine::Component>()) {
        out << " [" << c->Type().name << " enabled=" << c->enabled();
        // Matches classes derived from Recorder as well; the type name printed just before tells
        // them apart.
        if (auto* recorder = dynamic_cast<const test::Recorder*>(c))
            out << " label=" << recorder->label << " frames=" << recorder->recordFrames
                << " other=" << PathOf(recorder->other.get());
        if (auto* links = dynamic_cast<const Links*>(c)) out << " targets=" << Targets(*links);
        out << "]";
    }
    out << "\n";
    for (int i = 0; i < t.childCount(); ++i) Describe(t.GetChild(i)->gameObject(), out);
}

std::string DescribeScene(World& world) {
    std::ostringstream out;
    for (GameObject* root : world.runtime().activeScene().Roots()) Describe(*root, out);
    return out.str();
}

TEST(Scenes, AnInstanceWithOverridesBuildsTheTreeWrittenOutInFull) {
    ContentFolder content = Door();
    World world(content.root);
    // The target "Level/Exit" is the instance itself, addressed by the scene's path and by its new
    // name, not by the "Door" of the template.
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Level", "children": [
        {"template": "templates/Door.json", "name": "Exit", "position": [0, 0, 5],
         "rotation": [0, 90, 0], "fields": {"Links": {"targets": ["Level/Exit"]}},
         "components": [{"type": "test.Recorder", "label": "added", "recordFrames": false}],
         "overrides": {"Frame/Leaf": {"layer": 8, "fields": {"test.Recorder": {"label": "x"}},
                                       "children": [{"name": "Hinge"}]}}}]}]})"));
    // Has to be taken now, because the next load replaces the scene.
    const std::string expanded = DescribeScene(world);

    // The same tree with the instance worked out by hand. Tag and layer come from Door.json, the
    // position is the instance's, the template's components stand before the added one, only the
    // first Links has a target, and Hinge follows Knob.
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Level", "children": [
        {"name": "Exit", "tag": "door", "layer": 3, "position": [0, 0, 5], "rotation": [0, 90, 0],
         "components": [
           {"type": "test.Recorder", "label": "door", "recordFrames": false,
            "other": "Level/Exit/Frame/Leaf"},
           {"type": "Links", "targets": ["Level/Exit"]},
           {"type": "Links", "targets": []},
           {"type": "test.Recorder", "label": "added", "recordFrames": false}],
         "children": [{"name": "Frame", "children": [
           {"name": "Leaf", "layer": 8, "components": [
              {"type": "test.Recorder", "label": "x", "recordFrames": false,
               "other": "./Knob"}],
            "children": [{"name": "Knob"}, {"name": "Hinge"}]}]}]}]}]})"));
    EXPECT_EQ(expanded, DescribeScene(world));
    // Two dumps could also agree because both lack something, so this makes sure that the deepest
    // added object is really there.
    EXPECT_NE(expanded.find("Level/Exit/Frame/Leaf/Hinge"), std::string::npos) << expanded;
}

struct BadInstance {
    const char* what;
    const char* instance;  // an object under "Level" in scenes/Bad.json
    // Cases that leave the instance unnamed expect only the field and the message; those that call
    // it "D" expect the object's path as well.
    const char* expected;  // part of the one error line
};

class TemplateInstanceErrors : public ::testing::TestWithParam<BadInstance> {};

TEST_P(TemplateInstanceErrors, StopTheLoadNamingTheSceneTheObjectAndTheTemplate) {
    ContentFolder content = Door();
    // A and B contain each other, which makes the cycle, and Broken has a fault of its own that
    // shows up only when it is instantiated.
    content
        .Write("templates/A.json",
               R"({"name": "A", "children": [{"template": "templates/B.json"}]})")
        .Write("templates/B.json",
               R"({"name": "B", "children": [{"template": "templates/A.json"}]})")
        .Write("templates/Broken.json",
               R"({"name": "Broken", "components": [{"type": "test.Recorder", "label": 5}]})");
    // The instance is placed below "Level" so that the error has to give a full path such as
    // "Level/D" and not just a name.
    ExpectSceneRefused(content,
                       std::string(R"({"objects": [{"name": "Level", "children": [)") +
                           GetParam().instance + "]}]}",
                       GetParam().expected);
}

// A place in an error is the chain of JSON keys from the instance, as in
// "overrides.Frame/Leaf.fields.test.Recorder.label"; dots join the keys but also occur within type
// names. Door's root has one test.Recorder, so index 1 is already too high. The cycle message
// lists the files from the scene up to the first repeated one: Bad, A, B, A. A fault within a
// template is placed in that template's file first, with the instance that led to it in brackets.
INSTANTIATE_TEST_SUITE_P(
    Scenes, TemplateInstanceErrors,
    ::testing::Values(
        BadInstance{"missing template", R"({"template": "templates/Nope.json", "name": "D"})",
                    "object \"Level/D\", field \"template\": templates/Nope.json: file not found"},
        BadInstance{"template path not a string", R"({"template": 3})",
                    "field \"template\": expected a template path"},
        BadInstance{"cycle", R"({"template": "templates/A.json"})",
                    "the template is an instance of itself: scenes/Bad.json -> templates/A.json "
                    "-> templates/B.json -> templates/A.json"},
        BadInstance{"component the template lacks",
                    R"({"template": "templates/Door.json", "name": "D",
                        "fields": {"test.EarlyRecorder": {"label": "x"}}})",
                    "object \"Level/D\", field \"fields.test.EarlyRecorder\": templates/Door.json "
                    "has no component test.EarlyRecorder on its root"},
        BadInstance{"component a descendant lacks",
                    R"({"template": "templates/Door.json", "name": "D",
                        "overrides": {"Frame": {"fields": {"Links": {"targets": []}}}}})",
                    "field \"overrides.Frame.fields.Links\": templates/Door.json has no "
                    "component Links on \"Frame\""},
        BadInstance{"second of a type the template has one of",
                    R"({"template": "templates/Door.json",
                        "fields": {"test.Recorder[1]": {"label": "x"}}})",
                    "has no component test.Recorder[1] on its root"},
        BadInstance{"unknown component type",
                    R"({"template": "templates/Door.json", "fields": {"Nope": {}}})",
                    "field \"fields.Nope\": unknown component type \"Nope\""},
        BadInstance{"field the component lacks",
                    R"({"template": "templates/Door.json", "name": "D",
                        "fields": {"test.Recorder": {"colour": 1}}})",
                    "object \"Level/D\", field \"fields.test.Recorder.colour\": unknown field of "
                    "test.Recorder"},
        BadInstance{"wrong value",
                    R"({"template": "templates/Door.json",
                        "overrides": {"Frame/Leaf": {"fields": {"test.Recorder": {"label": 5}}}}})",
                    "field \"overrides.Frame/Leaf.fields.test.Recorder.label\": expected a string"},
        BadInstance{"reference to nothing",
                    R"({"template": "templates/Door.json",
                        "fields": {"test.Recorder": {"other": "./Ghost"}}})",
                    "field \"fields.test.Recorder.other\": no object at path \"./Ghost\""},
        BadInstance{"child the template lacks",
                    R"({"template": "templates/Door.json", "name": "D",
                        "overrides": {"Frame/Door": {"tag": "x"}}})",
                    "object \"Level/D\", field \"overrides.Frame/Door\": templates/Door.json has "
                    "no object \"Frame/Door\""},
        BadInstance{"renaming a descendant",
                    R"({"template": "templates/Door.json",
                        "overrides": {"Frame": {"name": "Jamb"}}})",
                    "field \"overrides.Frame.name\": an override may change"},
        BadInstance{"unknown instance property",
                    R"({"template": "templates/Door.json", "colour": 1})",
                    "field \"colour\": unknown property of a template instance"},
        BadInstance{"fault inside the template",
                    R"({"template": "templates/Broken.json", "name": "D"})",
                    "templates/Broken.json: object \"Broken\", field \"test.Recorder.label\": "
                    "expected a string, got a number 5 (in instance \"Level/D\" of "
                    "scenes/Bad.json)"}),
    [](const auto& info) {
        // Turns the description into a valid test name, as for the cases above.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

}  // namespace
