/*
 * Drives AdScript through whole scene loads, deaths and frames, with a local ad backend standing
 * in for the network. A test loads a scene, steps until the controller has subscribed to the
 * current Health, kills that Health and then lets the answer to the rewarded load arrive. An
 * answer takes two moves: the backend first has to have it ready, and the next frame takes it in.
 * Tests that slip something in between, such as a new player or a scene reload, depend on that
 * gap. Results are read from the backend's counters and the world's log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/Application.h"
#include "engine/platform/ads/LocalAdBackend.h"
#include "engine/platform/ads/LocalAdOverlay.h"
#include "engine/testing/Testing.h"
#include "game/ads/AdScript.h"
#include "kit/Health.h"

using engine::AdFormat;

namespace {

// The Player's Health exists from the load on, so the two frames most tests step are enough for
// the controller to find it and subscribe.
constexpr const char* kScene = R"({"objects": [
    {"name": "Player", "components": [{"type": "Health", "MaxHealth": 100}]},
    {"name": "Ads", "components": [{"type": "AdScript"}]}]})";

class AdScriptTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so network is already built when it is
    // installed. The destructor body likewise runs before members are destroyed, so the backend is
    // uninstalled while both network and world still exist.
    AdScriptTest() { engine::Advertising::UseBackend(network); }
    ~AdScriptTest() override { engine::Advertising::UseBackend(nullptr); }

    static engine::LocalAdSettings Settings(bool fail) {
        engine::LocalAdSettings settings;
        // With no delay a load is due as soon as it starts, so AwaitDueAnswers covers it without
        // game time having to pass.
        settings.loadDelaySeconds = 0;
        settings.failLoads = fail;
        return settings;
    }
    AdScript& Controller() { return *world.Find("Ads")->GetComponent<AdScript>(); }
    Health& NewPlayer() {
        return world.runtime().CreateObject("Player2", nullptr).AddComponent<Health>();
    }
    // Compares whole lines, so a longer line that merely contains the text is not counted.
    long Count(const std::string& line) {
        const auto texts = world.log().Texts();
        return std::count(texts.begin(), texts.end(), line);
    }
    int Loads() const { return network->LoadsStarted(AdFormat::Rewarded); }
    int Shows() const { return network->FullScreenShown(AdFormat::Rewarded); }
    // The worker's answer to the rewarded load, taken in by the next frame.
    void Answer() {
        // The wait must come before the step: a frame run before the answer is ready would have
        // nothing to take in, and the checks after it would depend on timing.
        AwaitAnswers();
        world.Step();
    }

    // Every load so far has been answered; the answers wait for the next frame.
    void AwaitAnswers() { network->AwaitDueAnswers(); }

    engine::testing::World world;
    std::shared_ptr<engine::LocalAdBackend> network =
        std::make_shared<engine::LocalAdBackend>(Settings(false));
};

TEST_F(AdScriptTest, StartsTheBannerAndInterstitialAndSubscribesOnlyOnceAHealthExists) {
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Ads", "components": [{"type": "AdScript"}]}]})"));
    EXPECT_EQ(network->LoadsStarted(AdFormat::Interstitial), 1) << "loaded when enabled";
    EXPECT_TRUE(network->LastRequest(AdFormat::Interstitial).Extras().empty());
    world.Step(5);
    EXPECT_EQ(Count("Start Adscript"), 1);
    EXPECT_TRUE(engine::Application::runInBackground());
    EXPECT_EQ(AdScript::instance.get(), &Controller());
    EXPECT_EQ(network->LoadsStarted(AdFormat::Banner), 1);
    EXPECT_EQ(network->LastRequest(AdFormat::Banner).Extra("color_bg"), "9B30FF");
    EXPECT_EQ(Loads(), 0) << "the rewarded ad waits for a death";
    EXPECT_TRUE(Controller().IsHealthCheckArmed()) << "no Health, no subscription";
    AwaitAnswers();
    world.Step();
    EXPECT_TRUE(world.runtime().GetService<engine::LocalAdOverlay>().BannerShowing());

    Health& health = NewPlayer();
    // Creating the Health subscribes nobody; the controller looks for one during a frame, so the
    // handler appears after the next step.
    EXPECT_FALSE(health.OnDieEvent.HasHandlers());
    world.Step();
    EXPECT_FALSE(Controller().IsHealthCheckArmed());
    EXPECT_TRUE(health.OnDieEvent.HasHandlers());
}

TEST_F(AdScriptTest, OneDeathLoadsAndShowsOneRewardedAdAndTheDeadHealthRaisesNoSecond) {
    ASSERT_TRUE(world.LoadScene(kScene));
    world.Step(2);
    Health& health = *Health::Instance;
    health.Kill();
    EXPECT_EQ(Count("requestreward"), 1);
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(network->LastRequest(AdFormat::Rewarded).Extra("color_bg"), "9B30FF");
    Answer();
    EXPECT_EQ(Shows(), 1);
    auto& overlay = world.runtime().GetService<engine::LocalAdOverlay>();
    EXPECT_TRUE(overlay.PanelShowing());
    EXPECT_EQ(overlay.PanelFormat(), AdFormat::Rewarded);

    // Re-armed and subscribed again to the same, dead Health: it never dies twice.
    EXPECT_FALSE(Controller().IsHealthCheckArmed());
    // A second Kill and further damage on the same dead Health must not raise OnDieEvent again.
    // Thirty frames leave room for a stray request to show up in the counts.
    health.Kill();
    health.TakeDamage(50, nullptr);
    world.Step(30);
    EXPECT_EQ(Count("requestreward"), 1);
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(Shows(), 1);
}

TEST_F(AdScriptTest, AFailedLoadShowsNothingAndReArmsForTheCurrentHealth) {
    // Set before the scene loads, so the rewarded load started by the death below is bound to
    // fail.
    network->SetSettings(Settings(true));
    ASSERT_TRUE(world.LoadScene(kScene));
    world.Step(2);
    Health::Instance->Kill();
    // Uses AwaitAnswers instead of Answer: the failure is ready but not yet taken in, which leaves
    // room to add the new player first.
    AwaitAnswers();
    // A new player arrives before the failure is taken in; the re-armed controller finds it.
    Health& next = NewPlayer();
    world.Step();
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(Shows(), 0);
    EXPECT_FALSE(world.runtime().GetService<engine::LocalAdOverlay>().PanelShowing());
    EXPECT_TRUE(next.OnDieEvent.HasHandlers());
    // A second load proves that the handler on the new Health belongs to a working subscription:
    // one load from the first death plus one from this makes 2.
    next.Kill();
    EXPECT_EQ(Loads(), 2);
}

TEST_F(AdScriptTest, ShowAdBeforeTheInterstitialHasLoadedDoesNothingAndQueuesNothing) {
    ASSERT_TRUE(world.LoadScene(kScene));
    // No frame has run since the scene loaded, so the interstitial's answer has not been taken in
    // and there is nothing to show. The zero count after five more frames shows that the call was
    // not remembered.
    Controller().ShowAd();
    AwaitAnswers();
    world.Step(5);
    ASSERT_TRUE(Controller().InterstitialAd->IsLoaded());
    EXPECT_EQ(network->FullScreenShown(AdFormat::Interstitial), 0);

    Controller().ShowAd();
    EXPECT_EQ(network->FullScreenShown(AdFormat::Interstitial), 1);
    Controller().ShowAd();
    EXPECT_EQ(network->FullScreenShown(AdFormat::Interstitial), 1) << "shown ads are used up";
}

TEST_F(AdScriptTest, AReloadRightAfterADeathDropsTheOldAnswerAndArmsTheNewController) {
    ASSERT_TRUE(world.LoadScene(kScene));
    world.Step(2);
    Health::Instance->Kill();
    // The answer is ready but no frame has taken it in, so it is still pending when the reload
    // removes the controller that asked for it.
    AwaitAnswers();
    ASSERT_TRUE(world.LoadScene(kScene));  // the old controller and its ads are gone
    world.Step(2);
    EXPECT_EQ(Shows(), 0);
    EXPECT_TRUE(world.log().Texts(engine::LogLevel::Error).empty());
    EXPECT_FALSE(Controller().IsHealthCheckArmed()) << "subscribed to the new player's Health";
    Health::Instance->Kill();
    Answer();
    // Loads counts across both scenes because the backend outlives them: one from before the
    // reload and one from after. Only the second reached the screen.
    EXPECT_EQ(Loads(), 2);
    EXPECT_EQ(Shows(), 1);
}

TEST_F(AdScriptTest, ADeathAfterTheControllerIsGoneRequestsNothing) {
    ASSERT_TRUE(world.LoadScene(kScene));
    world.Step(2);
    engine::Destroy(*world.Find("Ads"));
    world.Step();
    // The Health sits on the Player, not on the destroyed object, so it can still die; there is
    // just no controller left to react.
    Health::Instance->Kill();
    EXPECT_EQ(Count("requestreward"), 0);
    EXPECT_EQ(Loads(), 0);
}

}  // namespace
