#pragma once

#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Service.h"
#include "engine/platform/ads/AdRequest.h"

namespace engine {

class GameObject;
class Text;

inline constexpr glm::vec4 kDefaultBannerColor{0.16f, 0.16f, 0.18f, 1.0f};
inline constexpr glm::vec4 kDefaultPanelColor{0.08f, 0.08f, 0.1f, 0.97f};

// "9B30FF" (or "#9B30FF") as an opaque colour; `fallback` for anything else.
glm::vec4 ParseAdColor(std::string_view hexRgb, glm::vec4 fallback);

// What the local ad network puts on the screen, drawn by the UI on a canvas above every other:
// a banner strip at the top or bottom (touches go through it), and a full-screen panel with a countdown and a close
// button that the player can always press. The panel closes itself when the countdown (real
// time, so a paused game does not hold it) runs out. Its objects survive scene loads.
class LocalAdOverlay : public Service {
public:
    static constexpr int kSortOrder = 30000;
    static constexpr float kBannerHeight = 64.0f;  // canvas units of a 1280 × 720 screen

    // Shows a banner strip (the newest shown is the one drawn); a handle for HideBanner.
    int ShowBanner(const std::string& unitId, AdPosition position, glm::vec4 color,
                   const std::string& sprite);
    void HideBanner(int handle);
    bool BannerShowing() const { return !banners.empty(); }

    // Covers the game with a panel for `seconds`; a second one replaces the first.
    void ShowPanel(AdFormat format, const std::string& unitId, glm::vec4 color, float seconds,
                   const std::string& sprite);
    bool PanelShowing() const { return panelUp; }
    AdFormat PanelFormat() const { return panelFormat; }
    float PanelSecondsLeft() const { return secondsLeft; }
    // What the close button does.
    void ClosePanel();

    // The overlay's root object ("LocalAds"), made on first use.
    GameObject& Root();

    void OnUpdate(float deltaTime) override;

private:
    struct Banner {
        int handle;
        std::string unitId;
        AdPosition position;
        glm::vec4 color;
        std::string sprite;
    };

    void Build();
    void ShowNewestBanner();
    void UpdateCountdown();

    std::vector<Banner> banners;
    int lastHandle = 0;
    bool panelUp = false;
    AdFormat panelFormat = AdFormat::Rewarded;
    float secondsLeft = 0;

    Ref<GameObject> root;
    Ref<GameObject> bannerStrip;
    Ref<GameObject> bannerPicture;
    Ref<GameObject> panel;
    Ref<GameObject> panelPicture;
    Ref<Text> panelCaption;
    Ref<Text> countdown;
};

}  // namespace engine
