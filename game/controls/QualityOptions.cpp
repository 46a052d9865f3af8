/*
 * Steps the quality preset and the render scale through their choices and writes the current ones
 * into two texts. Both steps work alike: read the setting from QualitySettings, set the next one,
 * save the preferences, then call ShowValues. That method reads the settings back instead of being
 * handed the new value, so Start can use it too.
 */
#include "game/controls/QualityOptions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/PlayerPrefs.h"
#include "engine/Register.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizationManager.h"

namespace {

using engine::QualitySettings;

// Automatic last: it changes the picture as it goes, so it is the choice furthest from "as is".
constexpr std::array<float, 4> kScales{1.0f, 0.75f, 0.5f, QualitySettings::kAutomatic};

}  // namespace

void QualityOptions::Reflect(engine::Reflector<QualityOptions>& r) {
    r.Field("PresetValue", &QualityOptions::PresetValue)
        .Field("ScaleValue", &QualityOptions::ScaleValue)
        .Method("NextPreset", &QualityOptions::NextPreset)
        .Method("NextRenderScale", &QualityOptions::NextRenderScale);
}

void QualityOptions::Start() {
    ShowValues();
}

void QualityOptions::NextPreset() {
    // The remainder wraps the last of the three presets round to the first: 2 + 1 = 3 gives 0.
    const int next = (static_cast<int>(QualitySettings::preset()) + 1) % 3;
    QualitySettings::SetPreset(static_cast<engine::QualityPreset>(next));
    engine::PlayerPrefs::Save();
    ShowValues();
}

void QualityOptions::NextRenderScale() {
    // On from the nearest offered scale (a stored 0.6 counts as 0.5).
    const float current = QualitySettings::renderScale();
    size_t nearest = 0;
    // Only a strictly nearer scale replaces the candidate, so on a tie the earlier entry stays.
    for (size_t i = 1; i < kScales.size(); ++i)
        if (std::abs(kScales[i] - current) < std::abs(kScales[nearest] - current)) nearest = i;
    QualitySettings::SetRenderScale(kScales[(nearest + 1) % kScales.size()]);
    engine::PlayerPrefs::Save();
    ShowValues();
}

std::string QualityOptions::Localized(const std::string& key, const std::string& fallback) {
    // The fallback serves only when there is no manager; otherwise the key is left wholly to
    // GetText.
    if (!LocalizationManager::Instance) return fallback;
    return LocalizationManager::Instance->GetText(key);
}

void QualityOptions::ShowValues() {
    if (PresetValue) {
        // Indexed by the preset's number, so the order must follow the values of QualityPreset.
        static const char* const keys[] = {"QualityLow", "QualityMedium", "QualityHigh"};
        const engine::QualityPreset preset = QualitySettings::preset();
        PresetValue->text =
            Localized(keys[static_cast<int>(preset)], QualitySettings::Name(preset));
    }
    if (ScaleValue) {
        const float scale = QualitySettings::renderScale();
        // A fixed scale is rounded to a whole percentage: 0.75 shows as "75 %".
        ScaleValue->text = scale == QualitySettings::kAutomatic
                               ? Localized("RenderScaleAuto", "auto")
                               : std::to_string(static_cast<int>(std::lround(scale * 100))) + " %";
    }
}

FACILITY_REGISTER(QualityOptions)
