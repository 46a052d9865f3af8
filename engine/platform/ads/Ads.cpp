/*
 * Carries an ad from request to display. LoadAd hands the backend a callback; its answer is posted
 * to the main-thread queue, where it sets `loaded` and calls the subclass's OnLoadFinished. A
 * banner shows itself at that point, while full-screen ads wait for a call to Show.
 */
#include "engine/platform/ads/Ads.h"

#include <utility>

#include "engine/MainThreadQueue.h"
#include "engine/Runtime.h"
#include "engine/platform/ads/AdBackend.h"

namespace engine {

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "?";
}

// Keeps keys unique: adding "a" twice leaves one pair, in its first position, with the second
// value.
AdRequest& AdRequest::AddExtra(std::string key, std::string value) {
    for (auto& [k, v] : extras)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

std::string AdRequest::Extra(std::string_view key) const {
    for (const auto& [k, v] : extras)
        if (k == key) return v;
    return {};
}

// Shares ownership of the network and the queue, so both last as long as this object needs them.
AdPlacement::AdPlacement(AdFormat format, std::string unitId)
    : format(format),
      unitId(std::move(unitId)),
      network(Advertising::Backend()),
      mainThread(Runtime::Current().mainThreadQueue()) {}

AdPlacement::~AdPlacement() = default;

void AdPlacement::LoadAd(const AdRequest& newRequest) {
    request = newRequest;
    // Runs on the network's thread: it only copies handles and posts.
    auto done = [queue = mainThread, weak = std::weak_ptr<Alive>(alive), this,
                 origin = std::string(ToString(format)) + " ad " + unitId](AdLoadResult result) {
        queue->Post(origin, [weak, this, result = std::move(result)] {
            // Checked on the main thread, where the object must also be destroyed, so it cannot
            // vanish between this test and the use of `this`.
            if (weak.expired()) return;  // the ad object is gone: nobody to tell
            loaded = result.loaded;
            OnLoadFinished(result);
        });
    };
    network->Load(format, unitId, request, std::move(done));
}

void AdPlacement::ShowFullScreen() {
    if (!loaded) return;
    // One load allows one showing; a further call does nothing until another load succeeds.
    loaded = false;
    network->ShowFullScreen(format, unitId, request);
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : AdPlacement(AdFormat::Banner, std::move(unitId)), size(size), position(position) {}

BannerView::~BannerView() {
    if (shownHandle != 0) backend().HideBanner(shownHandle);
}

void BannerView::OnLoadFinished(const AdLoadResult& result) {
    // A load that finishes while a banner is up leaves that banner in place, so its handle is not
    // lost.
    if (!result.loaded || shownHandle != 0) return;
    shownHandle = backend().ShowBanner(UnitId(), size, position, lastRequest());
}

InterstitialAd::InterstitialAd(std::string unitId)
    : AdPlacement(AdFormat::Interstitial, std::move(unitId)) {}

RewardedAd::RewardedAd(std::string unitId) : AdPlacement(AdFormat::Rewarded, std::move(unitId)) {}

// `loaded` is already set when the handlers run, so a handler of OnAdLoaded can call Show
// directly.
void RewardedAd::OnLoadFinished(const AdLoadResult& result) {
    if (result.loaded)
        OnAdLoaded.Invoke();
    else
        OnAdFailedToLoad.Invoke(result.error);
}

}  // namespace engine
