/*
 * Checks how names written in content reach C++ types and methods: component types through the
 * registry, messages and event handlers through method names. The cases load a scene from JSON
 * text into a World, call something by name, and compare the journal, the receiver's fields or the
 * error log. The journal is shared and loading already writes to it, so a case clears it before
 * the calls it checks.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Recorder.h"
#include "engine/Event.h"
#include "engine/Register.h"
#include "engine/SceneBuilder.h"
#include "engine/testing/Testing.h"

using engine::GameObject;
using engine::testing::World;
using test::Journal;
using test::Recorder;

namespace test {

// Defined like a library's component, but named by no registration function.
class Unlisted : public engine::Component {
    FACILITY_COMPONENT(Unlisted, engine::Component)
};
void Unlisted::Reflect(engine::Reflector<Unlisted>&) {}

}  // namespace test

FACILITY_REGISTER(test::Unlisted)

namespace {

TEST(Registration, AComponentNoRegistrationFunctionNamesIsUnknownAndNamedBeforeLoading) {
    World world;
    const char* scene = R"({"objects": [{"name": "Box", "components": [{"type": "test.Unlisted"}],
        "children": [{"name": "Lid", "components": [{"type": "test.Recorder"}, {"type": "Nowhere"}]}]},
        {"template": "templates/Box.json", "fields": {"Hinge[1]": {}},
         "overrides": {"Lid": {"components": [{"type": "Beyond"}]}}}]})";
    // Components come before children and fields before overrides in the result. test.Recorder is
    // registered and so absent, and "Hinge[1]" is listed without its index.
    EXPECT_EQ(engine::SceneBuilder::UnregisteredTypes(nlohmann::json::parse(scene)),
              (std::vector<std::string>{"test.Unlisted", "Nowhere", "Hinge", "Beyond"}));
    EXPECT_FALSE(world.LoadScene(scene));
    // Four names are unknown, but the load stops with a single error, for the first of them.
    ASSERT_EQ(world.log().Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(world.log().Texts(engine::LogLevel::Error)[0].find(
                  "unknown component type \"test.Unlisted\""),
              std::string::npos);

    // From this call on the registry knows the type, so the checks that expect it to be unknown
    // have to run first.
    test::Unlisted::StaticType();  // what its library's registration function would do
    EXPECT_EQ(engine::SceneBuilder::UnregisteredTypes(nlohmann::json::parse(scene)),
              (std::vector<std::string>{"Nowhere", "Hinge", "Beyond"}));
}

TEST(Messages, ReachEveryMatchingComponentAndNeedNoReceiver) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Top", "components": [
        {"type": "test.Recorder", "label": "a", "recordFrames": false},
        {"type": "test.Recorder", "label": "b", "recordFrames": false}],
        "children": [{"name": "Below", "components": [{"type": "test.Recorder", "label": "c",
                      "recordFrames": false}]}]}]})"));
    // Drops the hook lines that loading the scene wrote, leaving only the pings to compare.
    Journal().clear();
    GameObject* top = world.Find("Top");
    top->SendMessage("Ping");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Ping", "b.Ping"}));
    Journal().clear();
    top->BroadcastMessage("Ping");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Ping", "b.Ping", "c.Ping"}));

    world.log().Clear();
    top->SendMessage("NobodyHasThis", 3);
    EXPECT_TRUE(world.log().Lines().empty());

    top->SendMessage("Take", 2.5f);
    top->SendMessage("Take", 4);  // a whole number is a fine float
    // This is the first of Top's two recorders. Each of them got both calls, so its count is 2,
    // not 4.
    auto* recorder = top->GetComponent<Recorder>();
    EXPECT_EQ(recorder->received, 2);
    EXPECT_FLOAT_EQ(recorder->lastArgument, 4.0f);

    // Without an amount Take cannot be called, so both recorders on Top log an error and the count
    // stays at 2.
    top->SendMessage("Take");
    EXPECT_EQ(recorder->received, 2);
    EXPECT_EQ(world.log().Texts(engine::LogLevel::Error).size(), 2u) << "one per receiver";
}

TEST(Messages, ContentNamesNamespacedTypes) {
    EXPECT_EQ(engine::ContentTypeName("Tarvel::Kestra::Enemy::EnemyAI"),
              "Tarvel.Kestra.Enemy.EnemyAI");
    EXPECT_EQ(engine::ContentTypeName("engine::Outline"), "Outline");
    EXPECT_NE(engine::TypeRegistry::Instance().Find("test.Recorder"), nullptr);
    EXPECT_NE(engine::TypeRegistry::Instance().Find("engine.Outline"), nullptr);
    EXPECT_EQ(engine::TypeRegistry::Instance().Find("Outline"),
              engine::TypeRegistry::Instance().Find("engine.Outline"));
    EXPECT_EQ(engine::TypeRegistry::Instance().Find("Recorder"), nullptr)
        << "only the runtime's own";
}

TEST(Events, ContentHandlersStayWhenCodeHandlersAreRemoved) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Target", "components": [
        {"type": "test.Recorder", "label": "t", "recordFrames": false}]}]})"));
    Journal().clear();
    engine::Event<float> event;
    engine::ReadContext context;
    // Tells the read which object the path "Target" stands for.
    context.roots = {{"Target", world.Find("Target")}};
    engine::FieldCodec<engine::Event<float>>::Read(
        nlohmann::json::parse(R"([{"target": "Target", "method": "Ping"},
                                  {"target": "Target", "method": "Take"}])"),
        event, context);
    // Runs what the read left for later, so it has to come before the first Invoke.
    context.RunDeferred();

    int codeCalls = 0;
    event.AddListener([&](float) { ++codeCalls; });
    event.Invoke(7.0f);
    event.RemoveAllListeners();
    event.Invoke(8.0f);
    EXPECT_EQ(codeCalls, 1);
    // Ping has no parameter and is still called by an event that carries a float. Both invokes
    // reach it, since RemoveAllListeners took away only the listener added in code.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"t.Ping", "t.Ping"}));
    EXPECT_FLOAT_EQ(world.Find("Target")->GetComponent<Recorder>()->lastArgument, 8.0f)
        << "a handler without a fixed argument gets the event's";
}

}  // namespace
