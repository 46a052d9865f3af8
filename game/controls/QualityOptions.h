#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Text;
}

// The pause menu's picture options: the quality preset and the render scale. Each has a button
// (its onClick calls NextPreset or NextRenderScale) that steps to the next choice, round and
// round, and a text that shows the current one. Both are stored as preferences at once, and
// drawing follows them from the next frame.
class QualityOptions : public engine::Component {
    FACILITY_COMPONENT(QualityOptions, engine::Component)

public:
    engine::Ref<engine::Text> PresetValue;
    engine::Ref<engine::Text> ScaleValue;

    // low, medium, high, low …
    void NextPreset();
    // 100 %, 75 %, 50 %, automatic, 100 % …
    void NextRenderScale();

private:
    void Start() override;
    void ShowValues();
    // The text of `key` in the current language; `fallback` without a language table.
    static std::string Localized(const std::string& key, const std::string& fallback);
};
