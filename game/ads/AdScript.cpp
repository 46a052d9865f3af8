/*
 * Runs three ad formats from one component. The banner is requested in Start and the interstitial
 * in OnEnable, while the rewarded ad goes round a loop: Update hooks the player's death, the death
 * requests a load, and the load's outcome arms HealthCheck so that Update hooks again.
 */
#include "game/ads/AdScript.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "game/ads/AdUnits.h"
#include "kit/Health.h"

engine::Ref<AdScript> AdScript::instance;

void AdScript::Reflect(engine::Reflector<AdScript>& r) {
    r.Method("ShowAd", &AdScript::ShowAd).Method("RequestReward", &AdScript::RequestReward);
}

void AdScript::OnEnable() {
    InterstitialAd = std::make_unique<engine::InterstitialAd>(kInterstitialAdUnit);
    InterstitialAd->LoadAd(engine::AdRequest());
}

void AdScript::Start() {
    engine::Log::Info("Start Adscript");
    // The full-screen ads cover the game; it goes on under them.
    engine::Application::SetRunInBackground(true);
    instance = this;

    reward = std::make_unique<engine::RewardedAd>(kRewardedAdUnit);
    // Both listeners are attached before any load, since the first LoadAd on this ad comes from
    // RequestReward.
    reward->OnAdLoaded.AddListener([this] { OnAdLoaded(); });
    reward->OnAdFailedToLoad.AddListener([this](std::string error) { OnAdFailedToLoad(error); });

    RequestBanner();
}

void AdScript::Update() {
    // While no Health exists the flag stays set, so the subscription waits for one to appear.
    if (!Health::Instance || !HealthCheck) return;
    // Lowered before subscribing, so one arming adds one handler rather than one per frame.
    HealthCheck = false;
    // The Health may outlive this controller; the handler then finds nobody.
    Health::Instance->OnDieEvent.Add([self = engine::Ref<AdScript>(this)] {
        if (self) self->RequestReward();
    });
}

void AdScript::ShowAd() {
    if (InterstitialAd && InterstitialAd->IsLoaded()) InterstitialAd->Show();
}

void AdScript::RequestReward() {
    engine::Log::Info("requestreward");
    // The ad is null until Start has run, and a call before then only logs.
    if (reward) reward->LoadAd(CreateAdRequest());
}

engine::AdRequest AdScript::CreateAdRequest() const {
    engine::AdRequest request;
    request.AddExtra("color_bg", "9B30FF");
    return request;
}

void AdScript::RequestBanner() {
    banner = std::make_unique<engine::BannerView>(kBannerAdUnit, engine::AdSize::SmartBanner,
                                                  engine::AdPosition::Top);
    banner->LoadAd(CreateAdRequest());
}

void AdScript::OnAdLoaded() {
    if (reward->IsLoaded()) reward->Show();
    // Only the flag is set here; the subscribing is left to Update, on the game's own frame.
    HealthCheck = true;
}

void AdScript::OnAdFailedToLoad(const std::string&) {
    // A failed load arms the flag as well, otherwise one failure would end the loop.
    HealthCheck = true;
}

FACILITY_REGISTER(AdScript)
