#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/ads/AdBackend.h"

namespace engine {

// How the stand-in network behaves; the command line or a test chooses.
struct LocalAdSettings {
    float loadDelaySeconds = 1.0f;  // real seconds from a load to its answer
    bool failLoads = false;         // every load fails ("no fill") instead
    float panelSeconds = 5.0f;      // a full-screen ad's countdown, real seconds
    std::string bannerSprite;       // content path of the house banner; empty: a plain strip
};

// The ad network on desktop and in tests. Loads answer on a worker thread after the settings'
// delay; banners are a strip drawn by the UI and full-screen ads a panel with a countdown and a
// close button (LocalAdOverlay). A request's "color_bg" extra (hex RGB) colours what it shows.
class LocalAdBackend : public AdBackend {
public:
    explicit LocalAdBackend(LocalAdSettings settings = {});
    // Loads still waiting never answer.
    ~LocalAdBackend() override;

    // Main thread; applies to loads and shows from now on.
    void SetSettings(const LocalAdSettings& value) { settings = value; }
    const LocalAdSettings& Settings() const { return settings; }

    // What it was asked to do, per format (main thread).
    int LoadsStarted(AdFormat format) const { return loadsStarted[Index(format)]; }
    int FullScreenShown(AdFormat format) const { return shown[Index(format)]; }
    const AdRequest& LastRequest(AdFormat format) const { return lastRequests[Index(format)]; }
    // Blocks until every load whose delay has run out has been answered. Scripted runs call it
    // before each frame, so that a delay of 0 answers in the very next frame however busy the
    // machine is.
    void AwaitDueAnswers();

    void Load(AdFormat format, const std::string& unitId, const AdRequest& request,
              LoadDone done) override;
    void ShowFullScreen(AdFormat format, const std::string& unitId,
                        const AdRequest& request) override;
    int ShowBanner(const std::string& unitId, AdSize size, AdPosition position,
                   const AdRequest& request) override;
    void HideBanner(int handle) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Job {
        Clock::time_point due;
        AdLoadResult result;
        LoadDone done;
    };

    static size_t Index(AdFormat format) { return static_cast<size_t>(format); }
    void Work();

    LocalAdSettings settings;
    std::array<int, 3> loadsStarted{};
    std::array<int, 3> shown{};
    std::array<AdRequest, 3> lastRequests;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable answered;
    std::vector<Job> jobs;  // guarded by mutex
    int answering = 0;      // guarded by mutex: taken from jobs, answer under way
    bool stopping = false;  // guarded by mutex
    std::thread worker;
};

}  // namespace engine
