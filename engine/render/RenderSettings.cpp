/*
 * Keeps the picture's look and the quality choice as program-wide static state, and fills it from
 * JSON, text and saved preferences. Apply resets the look, then overwrites it key by key. Quality
 * is resolved in layers: level() takes levelOverride, else the table row for preset(), which takes
 * presetOverride, else the saved name; renderScale() works likewise. The setters save to
 * PlayerPrefs and drop the matching override, while Override changes memory only. ParseLevel edits
 * a copy of a preset's row and returns it without making it current.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/PlayerPrefs.h"

namespace engine {

bool RenderSettings::fog = false;
FogModeSetting RenderSettings::fogMode = FogModeSetting::ExponentialSquared;
glm::vec4 RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1.0f};
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0;
float RenderSettings::fogEndDistance = 300;
glm::vec4 RenderSettings::ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
float RenderSettings::vignette = 0;
float RenderSettings::grain = 0;
float RenderSettings::gamma = 1;
bool QualitySettings::shadowsOn = true;
std::optional<QualityPreset> QualitySettings::presetOverride;
std::optional<float> QualitySettings::scaleOverride;
std::optional<QualityLevel> QualitySettings::levelOverride;

namespace {
constexpr const char* kQualityKey = "quality";
constexpr const char* kRenderScaleKey = "renderScale";
}  // namespace

const QualityLevel& QualitySettings::Level(QualityPreset preset) {
    // High is what the renderer always did (a 2048 map filtered by nine lookups, eight lights)
    // and the final pass. The sun's shadow costs most on a software rasteriser: low has none.
    // Medium lights at the vertices of two-metre cells (the spots' cones stay per pixel, so the
    // pools keep their edges; one-metre cells cost 3-4 ms more a frame for softer lamp light),
    // with the light final look. Low lights so too, with its single light an object.
    static const QualityLevel levels[] = {
        {0, 0, 1, false, false, false, 0, 2.0f, true},
        {1024, 1, 2, true, false, false, 512, 2.0f, true},
        {2048, 9, 8, true, true, true, 1024, 0, false},
    };
    // The preset's number is the row index, as it is in Name, so a new preset needs a row here, a
    // name there and a place in Parse's list.
    return levels[static_cast<int>(preset)];
}

const QualityLevel& QualitySettings::level() {
    // The reference points into either levelOverride or the static table, so one taken from the
    // override must not be kept across a change to it.
    return levelOverride ? *levelOverride : Level(preset());
}

namespace {

// QualityLevel's fields by the names ParseLevel takes.
struct QualityField {
    // Each row sets one of the three member pointers; the one that is not null tells ParseLevel
    // how to convert the number.
    const char* name;
    int QualityLevel::*whole = nullptr;
    bool QualityLevel::*flag = nullptr;
    float QualityLevel::*number = nullptr;
};
const QualityField kQualityFields[] = {
    {"shadowMap", &QualityLevel::shadowMapSize},
    {"taps", &QualityLevel::shadowTaps},
    {"lights", &QualityLevel::lightsPerObject},
    {"final", nullptr, &QualityLevel::finalPass},
    {"fullFinal", nullptr, &QualityLevel::fullFinalPass},
    {"detail", nullptr, &QualityLevel::surfaceDetail},
    {"spotShadowMap", &QualityLevel::spotShadowMapSize},
    {"cell", nullptr, nullptr, &QualityLevel::vertexLightingCell},
    {"nearestMin", nullptr, &QualityLevel::nearestMinification},
};

}  // namespace

// Takes a preset name and optional changes, as in "low:lights=2:final=1": the low row with two
// lights and the final pass on. The error text is written only on failure.
std::optional<QualityLevel> QualitySettings::ParseLevel(std::string_view text, std::string& error) {
    const size_t colon = text.find(':');
    const auto preset = Parse(text.substr(0, colon));
    if (!preset) {
        error = "\"" + std::string(text) + "\" does not start with low, medium or high";
        return std::nullopt;
    }
    QualityLevel level = Level(*preset);
    // `at` sits on the colon before the current part. In "low:lights=2:final=1" it is 3, the next
    // colon is 12, and the part is the 12 - 3 - 1 = 8 characters "lights=2". Without a colon the
    // loop is skipped; for the last part the count is huge and substr stops at the end.
    for (size_t at = colon; at != std::string_view::npos;) {
        const size_t next = text.find(':', at + 1);
        const std::string_view part = text.substr(at + 1, next - at - 1);
        at = next;
        const size_t equals = part.find('=');
        const QualityField* field = nullptr;
        for (const QualityField& f : kQualityFields)
            if (part.substr(0, equals) == f.name) field = &f;
        float value = 0;
        size_t used = 0;
        // `used` stays 0 for every kind of failure: no equals sign, no number, or one too large
        // for a float, for which stof throws.
        if (field && equals != std::string_view::npos) try {
                const std::string text(part.substr(equals + 1));
                value = std::stof(text, &used);
                // stof stops at the first character it cannot use, so "2x" would pass as 2 without
                // this comparison.
                if (used != text.size()) used = 0;
            } catch (const std::exception&) {
                used = 0;
            }
        // The finite test is needed because stof accepts "inf" and "nan". An empty part, as after
        // a trailing colon, has no field and also ends here.
        if (!field || used == 0 || !std::isfinite(value)) {
            error = "\"" + std::string(part) + "\" in \"" + std::string(text) +
                    "\" is not field=number for a quality field";
            return std::nullopt;
        }
        // Clamped first because converting a float outside int's range is undefined. Fractions are
        // cut, so 2.7 becomes 2; a field given twice keeps the later value.
        if (field->whole) level.*field->whole = static_cast<int>(std::clamp(value, -1e6f, 1e6f));
        if (field->flag) level.*field->flag = value != 0;
        if (field->number) level.*field->number = value;
    }
    return level;
}

const char* QualitySettings::Name(QualityPreset preset) {
    static const char* const names[] = {"low", "medium", "high"};
    return names[static_cast<int>(preset)];
}

std::optional<QualityPreset> QualitySettings::Parse(std::string_view name) {
    for (QualityPreset p : {QualityPreset::Low, QualityPreset::Medium, QualityPreset::High})
        if (name == Name(p)) return p;
    return std::nullopt;
}

QualityPreset QualitySettings::preset() {
    if (presetOverride) return *presetOverride;
    // A saved name that Parse does not know, including one in other letter case, counts as medium.
    return Parse(PlayerPrefs::GetString(kQualityKey, "medium")).value_or(QualityPreset::Medium);
}

void QualitySettings::SetPreset(QualityPreset preset) {
    // Without this an override would go on hiding the choice being saved. A levelOverride stays
    // and still wins in level().
    presetOverride.reset();
    PlayerPrefs::SetString(kQualityKey, Name(preset));
}

float QualitySettings::renderScale() {
    const float scale = scaleOverride ? *scaleOverride : PlayerPrefs::GetFloat(kRenderScaleKey, 1);
    // Must come before the clamp, which would let NaN through.
    if (!std::isfinite(scale)) return 1;
    // The automatic marker is returned as it is, before the clamp can turn it into an ordinary
    // scale.
    if (scale == kAutomatic) return kAutomatic;
    return std::clamp(scale, kMinRenderScale, 1.0f);
}

void QualitySettings::SetRenderScale(float scale) {
    scaleOverride.reset();
    // Saved unclamped; renderScale() applies the limits on every read.
    PlayerPrefs::SetFloat(kRenderScaleKey, scale);
}

// An empty argument removes that override, which brings the saved preference back.
void QualitySettings::Override(std::optional<QualityPreset> preset, std::optional<float> scale) {
    presetOverride = preset;
    scaleOverride = scale;
}

// Repeats the starting values of the static definitions above; change both together, or the look
// before the first Apply differs from the one after it.
void RenderSettings::Reset() {
    fog = false;
    fogMode = FogModeSetting::ExponentialSquared;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogDensity = 0.01f;
    fogStartDistance = 0;
    fogEndDistance = 300;
    ambientLight = {0.21f, 0.23f, 0.26f, 1.0f};
    vignette = 0;
    grain = 0;
    gamma = 1;
}

namespace {

bool ReadColor(const nlohmann::json& v, glm::vec4& out) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
    // Alpha starts at 1, so three numbers give an opaque colour. `out` is written only once every
    // number has passed, so a bad colour leaves the default whole.
    glm::vec4 color(1.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        color[static_cast<int>(i)] = v[i].get<float>();
    }
    out = color;
    return true;
}

bool ReadNumber(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}

}  // namespace

std::string RenderSettings::Apply(const nlohmann::json& render) {
    // Comes first so that keys left out get defaults and not the values of an earlier call.
    Reset();
    // Null means no settings and is no problem; another non-object is reported, with the defaults
    // in force.
    if (!render.is_object()) return render.is_null() ? "" : "\"render\" is not an object";
    std::string problems;
    // Collects problems without stopping, so one bad key does not keep the others from being read.
    auto fail = [&](const char* key) {
        problems += std::string(problems.empty() ? "" : "; ") + "\"" + key + "\" has a wrong value";
    };
    if (render.contains("fog")) {
        if (render["fog"].is_boolean())
            fog = render["fog"].get<bool>();
        else
            fail("fog");
    }
    if (render.contains("fogMode")) {
        const auto& mode = render["fogMode"];
        // A value that is not a string equals none of these names and ends in fail.
        if (mode == "Linear")
            fogMode = FogModeSetting::Linear;
        else if (mode == "Exponential")
            fogMode = FogModeSetting::Exponential;
        else if (mode == "ExponentialSquared")
            fogMode = FogModeSetting::ExponentialSquared;
        else
            fail("fogMode");
    }
    // contains() must be asked first, since indexing a const JSON object with a missing key is
    // undefined.
    if (render.contains("fogColor") && !ReadColor(render["fogColor"], fogColor)) fail("fogColor");
    if (render.contains("fogDensity") && !ReadNumber(render["fogDensity"], fogDensity))
        fail("fogDensity");
    if (render.contains("fogStartDistance") &&
        !ReadNumber(render["fogStartDistance"], fogStartDistance))
        fail("fogStartDistance");
    if (render.contains("fogEndDistance") && !ReadNumber(render["fogEndDistance"], fogEndDistance))
        fail("fogEndDistance");
    if (render.contains("ambientLight") && !ReadColor(render["ambientLight"], ambientLight))
        fail("ambientLight");
    auto readRange = [&](const char* key, float& value, float low, float high) {
        // Read into a local so that a number out of range leaves the setting alone: gamma 3 is
        // reported and gamma stays 1, not 2.
        float read = value;
        if (!render.contains(key)) return;
        if (ReadNumber(render[key], read) && read >= low && read <= high)
            value = read;
        else
            fail(key);
    };
    readRange("vignette", vignette, 0, 1);
    readRange("grain", grain, 0, 1);
    readRange("gamma", gamma, 0.5f, 2);
    return problems;
}

}  // namespace engine
