#include "engine/platform/ads/AdBackend.h"

#include <utility>

namespace engine {
namespace {

// No network: every load fails at once, so nothing ever shows.
class NoAdBackend : public AdBackend {
public:
    void Load(AdFormat, const std::string&, const AdRequest&, LoadDone done) override {
        done({false, "ads are off"});
    }
    void ShowFullScreen(AdFormat, const std::string&, const AdRequest&) override {}
    // Zero is the handle BannerView takes to mean that no banner is showing.
    int ShowBanner(const std::string&, AdSize, AdPosition, const AdRequest&) override { return 0; }
    void HideBanner(int) override {}
};

// Created on first use, so it does not depend on the order of static initialisation.
std::shared_ptr<AdBackend>& Installed() {
    static std::shared_ptr<AdBackend> backend = std::make_shared<NoAdBackend>();
    return backend;
}

}  // namespace

void Advertising::UseBackend(std::shared_ptr<AdBackend> backend) {
    // Placements made earlier hold their own pointer and stay with the old backend.
    Installed() = backend ? std::move(backend) : std::make_shared<NoAdBackend>();
}

std::shared_ptr<AdBackend> Advertising::Backend() {
    return Installed();
}

}  // namespace engine
