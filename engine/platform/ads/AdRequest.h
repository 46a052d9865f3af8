#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class AdFormat { Banner, Interstitial, Rewarded };

const char* ToString(AdFormat format);

// A banner's size: the smart banner spans the screen's width at a height the backend chooses
// for the device.
enum class AdSize { SmartBanner };

enum class AdPosition { Top, Bottom };

// One ad request: key-value extras the ad network reads (a background colour, say).
class AdRequest {
public:
    AdRequest& AddExtra(std::string key, std::string value);
    // The value of `key`, or empty when the request does not carry it.
    std::string Extra(std::string_view key) const;
    const std::vector<std::pair<std::string, std::string>>& Extras() const { return extras; }

private:
    std::vector<std::pair<std::string, std::string>> extras;
};

// What a load came to.
struct AdLoadResult {
    bool loaded = false;
    std::string error;  // why it failed, when it failed
};

}  // namespace engine
