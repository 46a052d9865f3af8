/*
 * Builds the ad strip and the panel once as UI objects under one root canvas, then shows,
 * recolours and hides those same objects. Banners form a list whose last entry is drawn, and the
 * strip is hidden when the list is empty. The panel lives by panelUp and secondsLeft, which
 * ShowPanel sets and OnUpdate counts down until ClosePanel, also the button's listener, ends it.
 * Shows go through Root first, because the widget references are empty until Build has run.
 */
#include "engine/platform/ads/LocalAdOverlay.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

GameObject& Widget(const std::string& name, GameObject& parent, const RectPlacement& placement) {
    GameObject& object = Runtime::Current().CreateObject(name, &parent.transform());
    object.AddComponent<RectTransform>().SetPlacement(placement);
    return object;
}

RectPlacement Centered(glm::vec2 position, glm::vec2 size) {
    RectPlacement p;
    p.anchoredPosition = position;
    p.sizeDelta = size;
    return p;
}

// Anchors in the parent's opposite corners with no size added make the child as large as its
// parent, whatever size that becomes.
RectPlacement Stretched() {
    RectPlacement p;
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 1};
    p.sizeDelta = {0, 0};
    return p;
}

Text& Label(const std::string& name, GameObject& parent, const RectPlacement& placement,
            int fontSize) {
    Text& text = Widget(name, parent, placement).AddComponent<Text>();
    text.fontSize = fontSize;
    text.alignment = TextAnchor::MiddleCenter;
    // Text takes no pointer, so a touch on the "X" of the close button reaches the button's own
    // image.
    text.raycastTarget = false;
    return text;
}

// The picture, or none (and a warning) when the path cannot be read.
void SetPicture(GameObject& object, const std::string& path) {
    Image* image = object.GetComponent<Image>();
    // Emptied first, so an empty path or a failed load hides the object instead of leaving the
    // previous ad's picture on it. The object must already carry an Image.
    image->sprite.reset();
    if (!path.empty()) {
        try {
            image->sprite = Runtime::Current().assets().Load<Sprite>(path);
        } catch (const ContentError& e) {
            Log::Warning(std::string("Ad picture not loaded: ") + e.what());
        }
    }
    object.SetActive(image->sprite != nullptr);
}

}  // namespace

glm::vec4 ParseAdColor(std::string_view hexRgb, glm::vec4 fallback) {
    if (!hexRgb.empty() && hexRgb.front() == '#') hexRgb.remove_prefix(1);
    if (hexRgb.size() != 6) return fallback;
    // strtol would accept blanks and signs and stop quietly at a bad character, so each one is
    // checked beforehand.
    for (const char c : hexRgb)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return fallback;
    glm::vec4 color{0, 0, 0, 1};
    // Two hex digits per channel: "9B30FF" gives 155, 48 and 255, so about 0.61, 0.19 and 1.
    for (int i = 0; i < 3; ++i) {
        const std::string part(hexRgb.substr(static_cast<size_t>(i) * 2, 2));
        color[i] = static_cast<float>(std::strtol(part.c_str(), nullptr, 16)) / 255.0f;
    }
    return color;
}

GameObject& LocalAdOverlay::Root() {
    if (!root) Build();
    return *root;
}

void LocalAdOverlay::Build() {
    Runtime& runtime = Runtime::Current();
    GameObject& made = runtime.CreateObject("LocalAds", nullptr);
    made.AddComponent<RectTransform>();
    Canvas& canvas = made.AddComponent<Canvas>();
    canvas.sortOrder = kSortOrder;
    canvas.referenceResolution = {1280, 720};
    canvas.matchWidthOrHeight = 0.5f;
    runtime.DontDestroyOnLoad(made);
    root = &made;

    // The house banner leads nowhere, so touches go through it to the game's controls.
    GameObject& strip = Widget("AdBanner", made, Centered({0, 0}, {0, kBannerHeight}));
    strip.AddComponent<Image>().raycastTarget = false;
    GameObject& stripPicture = Widget("Picture", strip, Stretched());
    Image& stripImage = stripPicture.AddComponent<Image>();
    stripImage.preserveAspect = true;
    stripImage.raycastTarget = false;
    strip.SetActive(false);
    bannerStrip = &strip;
    bannerPicture = &stripPicture;

    GameObject& cover = Widget("AdPanel", made, Stretched());
    cover.AddComponent<Image>();  // takes every pointer: nothing below is touched
    Label("Title", cover, Centered({0, 200}, {1000, 80}), 48).text = "Advertisement";
    panelCaption = &Label("Caption", cover, Centered({0, 130}, {1000, 40}), 22);
    GameObject& picture = Widget("Picture", cover, Centered({0, 0}, {1000, 160}));
    picture.AddComponent<Image>().preserveAspect = true;
    panelPicture = &picture;
    countdown = &Label("Countdown", cover, Centered({0, -200}, {1000, 50}), 28);

    RectPlacement corner;
    // Anchors and pivot share the top right corner, so the button's own corner sits 24 units in
    // from both edges.
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.anchoredPosition = {-24, -24};
    corner.sizeDelta = {88, 88};
    GameObject& close = Widget("AdClose", cover, corner);
    close.AddComponent<Image>().color = {0.95f, 0.95f, 0.95f, 0.9f};
    close.AddComponent<Button>().onClick.AddListener([this] { ClosePanel(); });
    Text& cross = Label("Label", close, Stretched(), 48);
    cross.text = "X";
    cross.color = {0.1f, 0.1f, 0.1f, 1};
    cover.SetActive(false);
    panel = &cover;
}

int LocalAdOverlay::ShowBanner(const std::string& unitId, AdPosition position, glm::vec4 color,
                               const std::string& sprite) {
    // Handles count up from 1 and are not handed out again, so a late HideBanner cannot take down
    // a newer banner.
    banners.push_back({++lastHandle, unitId, position, color, sprite});
    ShowNewestBanner();
    return lastHandle;
}

// An unknown or already hidden handle removes nothing. Hiding the newest brings back the one
// before it: with 1 and 2 up, HideBanner(2) draws 1 again.
void LocalAdOverlay::HideBanner(int handle) {
    std::erase_if(banners, [handle](const Banner& b) { return b.handle == handle; });
    ShowNewestBanner();
}

void LocalAdOverlay::ShowNewestBanner() {
    Root();
    GameObject& strip = *bannerStrip;
    if (banners.empty()) {
        strip.SetActive(false);
        return;
    }
    const Banner& newest = banners.back();
    const bool top = newest.position == AdPosition::Top;
    RectPlacement edge;
    // The anchors span the full width at a single height, so sizeDelta adds nothing to the width
    // and gives the height outright. The pivot on the same edge keeps the strip inside the screen.
    edge.anchorMin = {0, top ? 1.0f : 0.0f};
    edge.anchorMax = {1, top ? 1.0f : 0.0f};
    edge.pivot = {0.5f, top ? 1.0f : 0.0f};
    edge.sizeDelta = {0, kBannerHeight};
    strip.GetComponent<RectTransform>()->SetPlacement(edge);
    strip.GetComponent<Image>()->color = newest.color;
    SetPicture(*bannerPicture, newest.sprite);
    strip.SetActive(true);
}

void LocalAdOverlay::ShowPanel(AdFormat format, const std::string& unitId, glm::vec4 color,
                               float seconds, const std::string& sprite) {
    Root();
    panelUp = true;
    panelFormat = format;
    // A negative time counts as 0; the panel then closes on the next update.
    secondsLeft = std::max(seconds, 0.0f);
    panel->GetComponent<Image>()->color = color;
    panelCaption->text = std::string(format == AdFormat::Rewarded ? "Rewarded" : "Interstitial") +
                         " test ad · " + unitId;
    SetPicture(*panelPicture, sprite);
    panel->SetActive(true);
    UpdateCountdown();
    Log::Info(std::string("Showing the ") + ToString(format) + " ad " + unitId);
}

void LocalAdOverlay::ClosePanel() {
    // Closing twice does nothing, so the button and the countdown may both end up here.
    if (!panelUp) return;
    panelUp = false;
    if (panel) panel->SetActive(false);
}

void LocalAdOverlay::UpdateCountdown() {
    if (!countdown) return;
    // Rounded up: 4.2 seconds left reads 5, and 0 does not appear while time remains.
    countdown->text = "Closes in " + std::to_string(static_cast<int>(std::ceil(secondsLeft)));
}

void LocalAdOverlay::OnUpdate(float) {
    if (!panelUp) return;
    if (!panel) {  // its objects went with the runtime's scenes
        panelUp = false;
        return;
    }
    secondsLeft -= Runtime::Current().time().unscaledDeltaTime;
    if (secondsLeft <= 0) {
        ClosePanel();
        return;
    }
    UpdateCountdown();
}

}  // namespace engine
