#pragma once

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/platform/ads/AdRequest.h"

namespace engine {

class AdBackend;
class MainThreadQueue;

// The part every ad object shares: its unit, the network, and a load whose outcome comes back
// on the main thread. The network may answer on any thread; the answer goes through the
// runtime's main-thread queue and is dropped if the ad object is gone by then, so no handler
// ever runs on a destroyed owner. Create, load and show on the main thread, with a runtime
// running.
class AdPlacement {
public:
    AdPlacement(AdFormat format, std::string unitId);
    virtual ~AdPlacement();
    AdPlacement(const AdPlacement&) = delete;
    AdPlacement& operator=(const AdPlacement&) = delete;

    // Starts loading with `request`; a load already under way still reports.
    void LoadAd(const AdRequest& request);
    // Loaded and not shown since.
    bool IsLoaded() const { return loaded; }
    const std::string& UnitId() const { return unitId; }

protected:
    // On the main thread, once the object has taken the result in.
    virtual void OnLoadFinished(const AdLoadResult& result) = 0;

    AdBackend& backend() const { return *network; }
    const AdRequest& lastRequest() const { return request; }
    // Interstitial and rewarded: puts the loaded ad over the game, once; nothing if not loaded.
    void ShowFullScreen();

private:
    struct Alive {};

    const AdFormat format;
    const std::string unitId;
    std::shared_ptr<AdBackend> network;
    std::shared_ptr<MainThreadQueue> mainThread;
    std::shared_ptr<Alive> alive = std::make_shared<Alive>();
    AdRequest request;
    bool loaded = false;
};

// A banner at an edge of the screen; it shows itself once loaded and goes with the object.
class BannerView : public AdPlacement {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView() override;

    bool IsShowing() const { return shownHandle != 0; }

private:
    void OnLoadFinished(const AdLoadResult& result) override;

    const AdSize size;
    const AdPosition position;
    int shownHandle = 0;
};

// A full-screen ad loaded in advance and shown on request.
class InterstitialAd : public AdPlacement {
public:
    explicit InterstitialAd(std::string unitId);

    // Puts the ad over the game if it has loaded; otherwise nothing (no display is queued).
    void Show() { ShowFullScreen(); }

private:
    void OnLoadFinished(const AdLoadResult&) override {}
};

// A full-screen rewarded ad. Its events are raised on the main thread, at the frame's
// main-thread-work phase, and never after the object is gone.
class RewardedAd : public AdPlacement {
public:
    explicit RewardedAd(std::string unitId);

    Event<> OnAdLoaded;
    Event<std::string> OnAdFailedToLoad;  // the network's reason

    // Puts the ad over the game if it has loaded; otherwise nothing.
    void Show() { ShowFullScreen(); }

private:
    void OnLoadFinished(const AdLoadResult& result) override;
};

}  // namespace engine
