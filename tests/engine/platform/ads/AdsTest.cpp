/*
 * Runs ad objects against a local network and reads the result from the overlay's widgets under
 * "LocalAds". A load is answered on the network's worker thread, but the answer waits in the main
 * thread's queue until the world steps, so a test calls AwaitAnswers and then Step before it
 * looks. The network in use is shared by the whole process: the fixture puts its own in place and
 * takes it out again. Panel tests skip the network and call the overlay directly, and the last
 * test checks the colour parser alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/platform/ads/Ads.h"
#include "engine/platform/ads/LocalAdBackend.h"
#include "engine/platform/ads/LocalAdOverlay.h"
#include "engine/testing/Testing.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using engine::AdFormat;
using engine::AdRequest;
using engine::LocalAdOverlay;

namespace {

class Ads : public ::testing::Test {
protected:
    // The member initialisers have already run when this body starts, so network exists although
    // it is declared further down.
    Ads() { engine::Advertising::UseBackend(network); }
    // Runs before the members are destroyed, so the next test does not find this one's network
    // still in use.
    ~Ads() override { engine::Advertising::UseBackend(nullptr); }

    static engine::LocalAdSettings Immediate() {
        engine::LocalAdSettings settings;
        // With no delay an answer is due as soon as the load is asked for, and AwaitAnswers has no
        // real time to sit through.
        settings.loadDelaySeconds = 0;
        return settings;
    }
    LocalAdOverlay& overlay() { return world.runtime().GetService<LocalAdOverlay>(); }

    // Every load so far has been answered; the answers wait for the next frame.
    void AwaitAnswers() { network->AwaitDueAnswers(); }

    engine::testing::World world;
    std::shared_ptr<engine::LocalAdBackend> network =
        std::make_shared<engine::LocalAdBackend>(Immediate());
};

TEST_F(Ads, ALoadAnswersOnTheMainThreadInTheNextFrameAndTheAdShowsOnce) {
    engine::RewardedAd ad("unit-r");
    int loaded = 0;
    std::thread::id where;
    ad.OnAdLoaded.AddListener([&] {
        ++loaded;
        where = std::this_thread::get_id();
    });
    ad.LoadAd(AdRequest());
    AwaitAnswers();
    EXPECT_EQ(loaded, 0) << "nothing happens off the frame";
    EXPECT_FALSE(ad.IsLoaded());
    world.Step();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    ASSERT_TRUE(ad.IsLoaded());

    ad.Show();
    // The second call is deliberate: the first one used the ad up, so the count below must stay at
    // 1.
    ad.Show();
    EXPECT_EQ(network->FullScreenShown(AdFormat::Rewarded), 1) << "a loaded ad shows once";
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_TRUE(overlay().PanelShowing());
    EXPECT_EQ(overlay().PanelFormat(), AdFormat::Rewarded);
}

TEST_F(Ads, AFailedLoadGivesTheReasonAndNothingToShow) {
    // The second value makes loads fail, still without delay.
    network->SetSettings({0, true, 5, ""});
    engine::InterstitialAd interstitial("unit-i");
    engine::RewardedAd ad("unit-r");
    std::string reason;
    ad.OnAdFailedToLoad.AddListener([&](std::string why) { reason = why; });
    ad.LoadAd(AdRequest());
    interstitial.LoadAd(AdRequest());
    AwaitAnswers();
    world.Step();
    EXPECT_EQ(reason, "no fill for unit-r");
    // Show after a failed load must do nothing, neither count as shown nor open a panel.
    ad.Show();
    interstitial.Show();
    EXPECT_EQ(network->FullScreenShown(AdFormat::Rewarded), 0);
    EXPECT_EQ(network->FullScreenShown(AdFormat::Interstitial), 0);
    EXPECT_FALSE(overlay().PanelShowing());
}

TEST_F(Ads, AnAdObjectGoneBeforeItsAnswerHearsNothing) {
    bool heard = false;
    auto ad = std::make_unique<engine::RewardedAd>("unit-r");
    ad->OnAdLoaded.AddListener([&] { heard = true; });
    ad->OnAdFailedToLoad.AddListener([&](std::string) { heard = true; });
    ad->LoadAd(AdRequest());
    AwaitAnswers();
    // The answer is already in the queue when the ad goes, so the step below has to drop it
    // without calling the listeners or logging an error.
    ad.reset();
    world.Step();
    EXPECT_FALSE(heard);
    EXPECT_TRUE(world.log().Texts(engine::LogLevel::Error).empty());
}

TEST_F(Ads, TheNetworkStopsWithoutWaitingForLoadsStillDue) {
    // An hour's delay makes sure that the load is still waiting when the network is taken down.
    network->SetSettings({3600, false, 5, ""});
    {
        engine::RewardedAd ad("unit-r");
        ad.LoadAd(AdRequest());
    }
    // Advertising gives up its share first, so that the reset below drops the last one and the
    // destructor runs there.
    engine::Advertising::UseBackend(nullptr);
    network.reset();  // joins its worker now, not in an hour
    world.Step();
    EXPECT_EQ(world.runtime().mainThreadQueue()->Pending(), 0u);
}

TEST_F(Ads, TheBannerShowsItselfAtTheTopInTheRequestsColourOnceLoadedAndGoesWithItsObject) {
    auto banner = std::make_unique<engine::BannerView>("unit-b", engine::AdSize::SmartBanner,
                                                       engine::AdPosition::Top);
    banner->LoadAd(AdRequest().AddExtra("color_bg", "9B30FF"));
    EXPECT_FALSE(overlay().BannerShowing());
    AwaitAnswers();
    world.Step();
    // Nothing called Show: a banner appears by itself when its load is answered.
    ASSERT_TRUE(banner->IsShowing());

    engine::GameObject* strip = world.Find("LocalAds/AdBanner");
    ASSERT_TRUE(strip);
    const engine::UiRect rect = strip->GetComponent<engine::RectTransform>()->ScreenRect();
    // Screen positions count from the bottom left of a 1280 x 720 screen, so a strip at the top
    // ends at y 720.
    EXPECT_FLOAT_EQ(rect.max.y, 720.0f);
    EXPECT_FLOAT_EQ(rect.min.x, 0.0f);
    EXPECT_FLOAT_EQ(rect.max.x, 1280.0f);
    EXPECT_FLOAT_EQ(rect.size().y, LocalAdOverlay::kBannerHeight);
    const glm::vec4 color = strip->GetComponent<engine::Image>()->color;
    // 0x9B is 155, and 155 / 255 is about 0.608.
    EXPECT_NEAR(color.r, 0x9B / 255.0f, 1e-4f);
    EXPECT_NEAR(color.g, 0x30 / 255.0f, 1e-4f);
    EXPECT_NEAR(color.b, 1.0f, 1e-4f);

    EXPECT_EQ(engine::EventSystem::current().Raycast({640, 700}), nullptr)
        << "touches go through the strip";

    banner.reset();
    EXPECT_FALSE(overlay().BannerShowing());
    EXPECT_FALSE(world.Find("LocalAds/AdBanner"));
}

TEST_F(Ads, APanelCountsDownInRealTimeThroughAPauseAndClosesItself) {
    overlay().ShowPanel(AdFormat::Interstitial, "unit-i", engine::kDefaultPanelColor, 2, "");
    // Stops game time, so the panel can only close if it counts real time.
    engine::Time::SetTimeScale(0);
    // Of 2 seconds 0.8 are left, which the countdown rounds up to 1. The 0.85 below brings the
    // total to 2.05, just past the end.
    world.StepSeconds(1.2f);
    ASSERT_TRUE(overlay().PanelShowing());
    EXPECT_EQ(world.Find("LocalAds/AdPanel/Countdown")->GetComponent<engine::Text>()->text,
              "Closes in 1");
    world.StepSeconds(0.85f);
    EXPECT_FALSE(overlay().PanelShowing());
    EXPECT_FALSE(world.Find("LocalAds/AdPanel"));
}

TEST_F(Ads, ThePlayerClosesAPanelWithItsCloseButtonAndItOutlivesASceneLoad) {
    // Thirty seconds are far more than the few frames below take, so only the button can close the
    // panel.
    overlay().ShowPanel(AdFormat::Rewarded, "unit-r", engine::kDefaultPanelColor, 30, "");
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Player"}]})"));
    world.Step();
    ASSERT_TRUE(world.Find("LocalAds/AdPanel"));

    const glm::vec2 close = world.Find("LocalAds/AdPanel/AdClose")
                                ->GetComponent<engine::RectTransform>()
                                ->ScreenRect()
                                .center();
    EXPECT_GT(close.x, 1100.0f) << "top right";
    EXPECT_GT(close.y, 600.0f);
    // Press and release get a frame each, as a click needs both.
    world.input().PointerDown(0, close);
    world.Step();
    world.input().PointerUp(0, close);
    world.Step();
    EXPECT_FALSE(overlay().PanelShowing());
    EXPECT_FALSE(world.Find("LocalAds/AdPanel"));
}

TEST(AdColor, HexRgbOrTheFallback) {
    // Its alpha of 0.4 differs from the 1 of a parsed colour, so the two results cannot be
    // confused.
    const glm::vec4 fallback{0.1f, 0.2f, 0.3f, 0.4f};
    const glm::vec4 purple{0x9B / 255.0f, 0x30 / 255.0f, 1.0f, 1.0f};
    // "+1+1+1" has the right length but is no hex; a number parser that accepts signs would let it
    // through.
    const struct {
        const char* text;
        glm::vec4 expected;
    } cases[] = {
        {"9B30FF", purple}, {"#9b30ff", purple},  {"9B30F", fallback},
        {"", fallback},     {"GG0000", fallback}, {"+1+1+1", fallback},
    };
    for (const auto& c : cases) {
        const glm::vec4 got = engine::ParseAdColor(c.text, fallback);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-4f) << c.text;
    }
}

}  // namespace
