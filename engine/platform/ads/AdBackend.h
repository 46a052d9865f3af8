#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/ads/AdRequest.h"

namespace engine {

// An ad network as the ad objects see it. Only BannerView, InterstitialAd and RewardedAd talk
// to it; game code never does.
class AdBackend {
public:
    using LoadDone = std::function<void(AdLoadResult)>;

    virtual ~AdBackend() = default;

    // Main thread. Starts loading one ad. `done` runs once, on any thread, when the ad has
    // loaded or failed; a backend that ends first may never run it.
    virtual void Load(AdFormat format, const std::string& unitId, const AdRequest& request,
                      LoadDone done) = 0;
    // Main thread. Puts a loaded interstitial or rewarded ad over the game until the player
    // closes it; it stays up whatever becomes of the object that asked.
    virtual void ShowFullScreen(AdFormat format, const std::string& unitId,
                                const AdRequest& request) = 0;
    // Main thread. Shows a loaded banner until HideBanner with the handle returned.
    virtual int ShowBanner(const std::string& unitId, AdSize size, AdPosition position,
                           const AdRequest& request) = 0;
    virtual void HideBanner(int handle) = 0;
};

// The ad network the program installed. Without one every load fails, so nothing shows.
class Advertising {
public:
    // Main thread; nullptr goes back to no ads.
    static void UseBackend(std::shared_ptr<AdBackend> backend);
    // Never null.
    static std::shared_ptr<AdBackend> Backend();
};

}  // namespace engine
