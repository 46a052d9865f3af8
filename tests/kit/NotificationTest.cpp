/*
 * Follows notification toasts from creation through fade-in, hold and fade-out to removal, and
 * checks their stacking order and how they behave under pause. The fixture writes a toast template
 * with known durations to a folder of its own, loads a scene whose HUD manager spawns toasts into
 * a panel, and steps fixed frames so that alpha can be worked out for a given age. The last two
 * tests use a default World instead, one with no template and one with the game's own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "kit/NotificationHUDManager.h"
#include "kit/NotificationToast.h"

using engine::testing::World;

namespace {

// At 0.05 s a frame, the half-second fade-in takes 10 frames and a toast's whole life of 5.5 s
// takes 110.
constexpr float kFrame = 0.05f;

struct Notifications : ::testing::Test {
    void SetUp() override {
        // The files have to exist before the World is built on the folder, which is why the world
        // is a pointer filled in later. A toast fades in until 0.5 s, holds until 3.5 s and has
        // faded out at 5.5 s.
        content.Write("build.json", R"({"scenes": ["Test"]})")
            .Write("templates/Toast.json", R"({"name": "Toast", "components": [
                {"type": "CanvasGroup"},
                {"type": "NotificationToast", "TextContent": "./Label", "CanvasGroup": ".",
                 "VisibleDuration": 3, "FadeInDuration": 0.5, "FadeOutDuration": 2}],
              "children": [{"name": "Label", "components": [{"type": "Text"}]}]})");
        world = std::make_unique<World>(content.root);
        ASSERT_TRUE(world->LoadScene(R"({"objects": [
            {"name": "Panel"},
            {"name": "HUD", "components": [{"type": "NotificationHUDManager",
                "NotificationPanel": "Panel", "NotificationPrefab": "templates/Toast.json"}]}]})"))
            << world->log().Texts().back();
        panel = &world->Find("Panel")->transform();
        hud = world->Find("HUD")->GetComponent<NotificationHUDManager>();
        world->Step();
    }
    // Texts come in child order, so this also tells how the toasts are stacked.
    std::vector<std::string> Shown() {
        std::vector<std::string> texts;
        for (engine::Transform* child : panel->Children())
            texts.push_back(
                child->gameObject().GetComponent<NotificationToast>()->TextContent->text);
        return texts;
    }
    float Alpha(int index) {
        return panel->GetChild(index)->gameObject().GetComponent<engine::CanvasGroup>()->alpha;
    }
    // Steps until the newest toast is `age` seconds old.
    void StepTo(float age) {
        // The half frame absorbs rounding in the summed float: for an age of 0.25 it stops after 5
        // steps even if elapsed is a hair below 0.25. elapsed is not reset, so ages must rise
        // within a test and the toast must be created just before the first call.
        while (elapsed + kFrame / 2 < age) {
            world->Step(1, kFrame);
            elapsed += kFrame;
        }
    }

    // Declared before the world, so it is destroyed after it and the folder outlives its user.
    engine::testing::ContentFolder content;
    std::unique_ptr<World> world;
    engine::Transform* panel = nullptr;
    NotificationHUDManager* hud = nullptr;
    float elapsed = 0;
};

}  // namespace

TEST_F(Notifications, FadeInHoldFadeOutThenGone) {
    hud->CreateNotification("Added to inventory");
    ASSERT_EQ(Shown(), std::vector<std::string>{"Added to inventory"});
    struct Point {
        float age;
        float alpha;
    };
    // In the fade-out, alpha is the time left divided by 2: at 4.5 s it is 1.0 / 2 = 0.5, at 5.0 s
    // 0.25, and at 5.45 s 0.05 / 2 = 0.025. In the fade-in it is age / 0.5.
    for (const Point p : {Point{0.25f, 0.5f}, Point{0.5f, 1}, Point{2.0f, 1}, Point{3.5f, 1},
                          Point{4.5f, 0.5f}, Point{5.0f, 0.25f}, Point{5.45f, 0.025f}}) {
        StepTo(p.age);
        SCOPED_TRACE(p.age);
        ASSERT_EQ(panel->childCount(), 1);
        EXPECT_NEAR(Alpha(0), p.alpha, 1e-3f);
    }
    StepTo(5.5f);
    EXPECT_EQ(panel->childCount(), 0);
}

TEST_F(Notifications, StackNewestFirst) {
    hud->CreateNotification("one");
    // Ten frames make the first toast 0.5 s older than the other two.
    world->Step(10, kFrame);
    hud->CreateNotification("two");
    hud->CreateNotification("three");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"three", "two", "one"}));
    // Each leaves on its own clock: the first goes half a second before the others.
    world->Step(105, kFrame);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"three", "two"}));
    world->Step(10, kFrame);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Notifications, FadeStandsStillWhilePaused) {
    hud->CreateNotification("paused");
    StepTo(0.25f);
    engine::Time::SetTimeScale(0);
    // 200 frames would be 10 s, longer than a toast lives, so a fade that ignored the time scale
    // would have removed it.
    world->Step(200, kFrame);
    EXPECT_NEAR(Alpha(0), 0.5f, 1e-3f);
    engine::Time::SetTimeScale(1);
    // Five frames bring the age from 0.25 s to 0.5 s, the end of the fade-in.
    world->Step(5, kFrame);
    EXPECT_NEAR(Alpha(0), 1.0f, 1e-3f);
}

TEST(NotificationHUD, WithoutATemplateReportsTheObjectAndShowsNothing) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Panel"},
        {"name": "HUD", "components": [{"type": "NotificationHUDManager", "NotificationPanel": "Panel"}]}]})"));
    world.Find("HUD")->GetComponent<NotificationHUDManager>()->CreateNotification("lost?");
    EXPECT_EQ(world.Find("Panel")->transform().childCount(), 0);
    ASSERT_FALSE(world.log().Texts(engine::LogLevel::Error).empty());
    // The error has to contain the name of the object that lacks its template.
    EXPECT_NE(world.log().Texts(engine::LogLevel::Error).back().find("HUD"), std::string::npos);
}

TEST(NotificationHUD, TheShippedTemplateShowsTheTextAndFades) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Panel"},
        {"name": "HUD", "components": [{"type": "NotificationHUDManager", "NotificationPanel": "Panel",
            "NotificationPrefab": "templates/Notification.json"}]}]})"));
    // Cyrillic text checks that characters outside ASCII reach the label unchanged.
    world.Find("HUD")->GetComponent<NotificationHUDManager>()->CreateNotification("Добавлено");
    engine::Transform& panel = world.Find("Panel")->transform();
    ASSERT_EQ(panel.childCount(), 1);
    auto* toast = panel.GetChild(0)->gameObject().GetComponent<NotificationToast>();
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(toast->TextContent);
    EXPECT_EQ(toast->TextContent->text, "Добавлено");
    // 15 frames are 0.75 s, which has to be past the template's fade-in and before its fade-out.
    world.Step(15, kFrame);
    EXPECT_NEAR(toast->CanvasGroup->alpha, 1.0f, 1e-3f);
    EXPECT_TRUE(world.log().Texts(engine::LogLevel::Error).empty());
}
