#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/platform/ads/Ads.h"

// The game's advertisements: a banner at the top from the start, an interstitial loaded in
// advance for ShowAd, and a rewarded ad loaded on each death of the player and shown as soon as
// it has loaded. No reward is granted; the rewarded ad is only displayed.
class AdScript : public engine::Component {
    FACILITY_COMPONENT(AdScript, engine::Component)

public:
    std::unique_ptr<engine::BannerView> banner;              // made at start
    std::unique_ptr<engine::RewardedAd> reward;              // made at start, loaded on each death
    std::unique_ptr<engine::InterstitialAd> InterstitialAd;  // made and loaded on each enable

    // The controller started last.
    static engine::Ref<AdScript> instance;

    // Shows the interstitial if it has finished loading; otherwise nothing.
    void ShowAd();
    // What the player's die event calls: logs "requestreward" and loads the rewarded ad.
    void RequestReward();

    // Armed: the next frame subscribes to the player's die event (tests read it).
    bool IsHealthCheckArmed() const { return HealthCheck; }

private:
    void OnEnable() override;
    void Start() override;
    void Update() override;

    engine::AdRequest CreateAdRequest() const;
    void RequestBanner();
    void OnAdLoaded();
    void OnAdFailedToLoad(const std::string& error);

    // Written by the rewarded ad's events, which an ad network may raise on its own thread.
    std::atomic<bool> HealthCheck{true};
};
