/*
 * Loads animation clips from JSON and plays them on an object tree. Parse validates the document
 * and builds curves and events sorted by time, an order that sampling depends on. A ClipPlayer is
 * first bound to an object, which resolves each curve's path to a target; Apply then samples the
 * bound curves at a given time and writes the results to transforms, active flags or component
 * fields. FireEvents separately sends the messages whose times were passed. Targets point into the
 * clip's curves, so the player shares ownership of the clip while it is bound.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/ContentJson.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/SceneBuilder.h"

namespace engine {

// Needs keys sorted by time. Outside their range the first or last value holds, and a curve
// without keys gives zeros.
glm::vec4 AnimationCurve::Sample(float time) const {
    if (keys.empty()) return glm::vec4(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than `time`. The two returns above ensure that it exists and has a
    // key before it. Where inner keys share a time, `a` is the last of them, so the value jumps
    // there.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    if (channel == Channel::Active || width == 0) return a.value;
    const float span = b.time - a.time;
    // With keys 10 at time 1 and 20 at time 3, time 2.5 gives f = 0.75 and a value of 17.5.
    const float f = span > 0 ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * f;
}

// Steps instead of blending: the latest key at or before `time` counts, or the first key when
// `time` is earlier than all. The static null gives an empty curve something lasting to return a
// reference to.
const nlohmann::json& AnimationCurve::SampleRaw(float time) const {
    static const nlohmann::json kNull;
    if (keys.empty()) return kNull;
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& k) { return t < k.time; });
    return next == keys.begin() ? keys.front().raw.Json() : (next - 1)->raw.Json();
}

// Stores a key both as raw JSON and, where possible, as numbers. The width belongs to the curve
// and each key overwrites it, so the last key read decides how Apply writes the curve, and the
// keys of one curve need the same shape.
static void ReadKeyValue(AnimationCurve& curve, AnimationCurve::Key& key, const nlohmann::json& v,
                         ReadContext& c) {
    key.raw = ContentDocument(v);
    if (v.is_boolean()) {
        key.value.x = v.get<bool>() ? 1.0f : 0.0f;
        // An active flag is sampled as 0 or 1. For a component field width 0 selects the raw JSON,
        // so the field's reader receives a real boolean and not a number.
        curve.width = curve.channel == AnimationCurve::Channel::Active ? 1 : 0;
        return;
    }
    if (v.is_number()) {
        key.value.x = v.get<float>();
        curve.width = 1;
        return;
    }
    if (v.is_array() && v.size() >= 2 && v.size() <= 4) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) c.Fail("key values must be numbers");
            key.value[static_cast<int>(i)] = v[i].get<float>();
        }
        // Leaving out the first letter matches both "color" and "Color". The added alpha of 1
        // reaches the field only if the curve's width ends up as 4, since Apply writes just
        // `width` components.
        if (v.size() == 3 && curve.field.find("olor") != std::string::npos) key.value.w = 1;
        curve.width = static_cast<int>(v.size());
        return;
    }
    // Only component fields can take other values such as strings; the transform and active
    // channels are applied from numbers.
    if (curve.channel != AnimationCurve::Channel::Field)
        c.Fail("expected a number, a vector or a boolean");
    curve.width = 0;  // strings and the like are stepped
}

// The checks depend on c.Fail not returning: the code after each one uses the value without
// testing it again.
std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& text,
                                                    const std::string& contentPath) {
    const nlohmann::json doc = ParseContentJson(text, contentPath);
    ReadContext c;
    c.file = contentPath;
    auto clip = std::make_shared<AnimationClip>();
    clip->path = contentPath;
    if (!doc.is_object()) c.Fail("a clip must be a JSON object");
    if (doc.contains("length")) FieldCodec<float>::Read(doc["length"], clip->length, c);
    // Written as a negation so that a NaN would be refused along with zero and negative lengths.
    if (!(clip->length > 0)) c.Fail("length must be above 0");
    if (doc.contains("loop")) FieldCodec<bool>::Read(doc["loop"], clip->loop, c);
    if (doc.contains("curves")) {
        if (!doc["curves"].is_array()) c.Fail("curves must be an array");
        for (const auto& d : doc["curves"]) {
            // Reset for each curve, so an error raised before its property is known does not carry
            // the previous curve's label.
            c.field = "curves";
            AnimationCurve curve;
            if (!d.is_object() || !d.contains("property") || !d["property"].is_string())
                c.Fail("a curve needs a \"property\"");
            // Without a path the curve drives the bound object itself, which Bind recognises by
            // ".".
            curve.path = d.value("path", std::string("."));
            const std::string property = d["property"].get<std::string>();
            c.field = "curves: " + curve.path + " " + property;
            if (property == "localPosition")
                curve.channel = AnimationCurve::Channel::LocalPosition;
            else if (property == "localEulerAngles")
                curve.channel = AnimationCurve::Channel::LocalEulerAngles;
            else if (property == "localScale")
                curve.channel = AnimationCurve::Channel::LocalScale;
            else if (property == "active")
                curve.channel = AnimationCurve::Channel::Active;
            else {
                // Splits at the last dot, so a type name may contain dots: "A.B.size" is field
                // "size" of type "A.B". A leading dot alone would leave the type name empty.
                const size_t dot = property.rfind('.');
                if (dot == std::string::npos || dot == 0)
                    c.Fail("unknown property (use Type.field)");
                curve.channel = AnimationCurve::Channel::Field;
                curve.componentType = property.substr(0, dot);
                curve.field = property.substr(dot + 1);
                // Checked while loading so that a misspelt name fails here, whereas Apply silently
                // skips a type or field it cannot find.
                const TypeInfo* type = TypeRegistry::Instance().Find(curve.componentType);
                if (!type || !type->isComponent)
                    c.Fail("unknown component type \"" + curve.componentType + "\"");
                if (!type->FindField(curve.field)) c.Fail("unknown field \"" + curve.field + "\"");
            }
            if (!d.contains("keys") || !d["keys"].is_array() || d["keys"].empty())
                c.Fail("a curve needs keys");
            for (const auto& k : d["keys"]) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number())
                    c.Fail("a key is [time, value]");
                AnimationCurve::Key key;
                key.time = k[0].get<float>();
                // Reads the curve's channel and field name, so the keys must come after the
                // property has been parsed.
                ReadKeyValue(curve, key, k[1], c);
                curve.keys.push_back(std::move(key));
            }
            // Sampling uses a binary search and needs this order. A stable sort keeps keys of
            // equal time as written, which preserves the direction of a sudden jump.
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
            clip->curves.push_back(std::move(curve));
        }
    }
    if (doc.contains("events")) {
        c.field = "events";
        if (!doc["events"].is_array()) c.Fail("events must be an array");
        for (const auto& e : doc["events"]) {
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
                !e.contains("function") || !e["function"].is_string())
                c.Fail("an event needs \"time\" and \"function\"");
            AnimationEvent event;
            event.time = e["time"].get<float>();
            event.function = e["function"].get<std::string>();
            if (e.contains("argument")) event.argument = ValueFromJson(e["argument"], c);
            clip->events.push_back(std::move(event));
        }
        // FireEvents walks the list from front to back, so this makes messages go out in time
        // order, with ties in file order.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    return clip;
}

// Replaces any earlier binding; a null clip just unbinds. The old targets point into the previous
// clip's curves, so they are cleared before anything can use them.
void ClipPlayer::Bind(GameObject& object, std::shared_ptr<const AnimationClip> clip) {
    root = &object;
    current = std::move(clip);
    targets.clear();
    if (!current) return;
    for (const AnimationCurve& curve : current->curves) {
        GameObject* target = &object;
        if (curve.path != "." && !curve.path.empty()) {
            Transform* t = object.transform().Find(curve.path);
            if (!t) {
                Log::Warning("Animation " + current->path + ": \"" + object.Path() +
                             "\" has no child \"" + curve.path + "\"");
                // Only this curve is dropped; the rest of the clip still plays.
                continue;
            }
            target = &t->gameObject();
        }
        targets.push_back({&curve, target});
    }
}

void ClipPlayer::Apply(float time) {
    for (const Target& target : targets) {
        GameObject* object = target.object.get();
        // The target may have been destroyed since Bind, in which case its curve is skipped.
        if (!object) continue;
        const AnimationCurve& curve = *target.curve;
        const glm::vec4 v = curve.Sample(time);
        switch (curve.channel) {
            case AnimationCurve::Channel::LocalPosition:
                object->transform().SetLocalPosition(glm::vec3(v));
                break;
            case AnimationCurve::Channel::LocalEulerAngles:
                object->transform().SetLocalEulerAngles(glm::vec3(v));
                break;
            case AnimationCurve::Channel::LocalScale:
                object->transform().SetLocalScale(glm::vec3(v));
                break;
            case AnimationCurve::Channel::Active:
                // Numeric keys work as well as booleans, with anything above 0.5 meaning on.
                // Sample does not blend this channel, so the flag changes exactly at a key.
                object->SetActive(v.x > 0.5f);
                break;
            case AnimationCurve::Channel::Field: {
                // Type, component and field are looked up on each call, so a component added or
                // removed during playback is noticed, and a missing one writes nothing.
                const TypeInfo* type = TypeRegistry::Instance().Find(curve.componentType);
                Component* component = type ? object->GetComponent(*type) : nullptr;
                if (!component) break;
                const FieldInfo* field = component->Type().FindField(curve.field);
                if (!field) break;
                nlohmann::json value;
                // Rebuilds JSON in the shape the keys had, because the field's reader takes JSON:
                // the raw value, a single number, or an array of `width` numbers.
                if (curve.width == 0)
                    value = curve.SampleRaw(time);
                else if (curve.width == 1)
                    value = v.x;
                else {
                    value = nlohmann::json::array();
                    for (int i = 0; i < curve.width; ++i) value.push_back(v[i]);
                }
                ReadContext c;
                c.file = current->path;
                c.objectPath = object->Path();
                c.field = curve.componentType + "." + curve.field;
                // A value the field refuses is logged, and the remaining curves are still applied.
                try {
                    field->read(component, value, c);
                } catch (const ContentError& e) {
                    Log::Warning(std::string("Animation: ") + e.what());
                }
                break;
            }
        }
    }
}

// The window excludes `from` and includes `to`, so adjoining calls do not repeat an event: (0.2,
// 0.5) fires one at 0.5 and (0.5, 0.8) does not. A negative `from` marks a start that includes
// time 0, which (0, 0.2) would miss.
void ClipPlayer::FireEvents(float from, float to) {
    GameObject* object = root.get();
    if (!object || !current) return;
    const auto events = current->events;  // a handler may rebind this player
    for (const AnimationEvent& e : events) {
        const bool passed = from < 0 ? e.time >= 0 && e.time <= to : e.time > from && e.time <= to;
        if (!passed) continue;
        // A handler may have destroyed the object; checking `root` before each message keeps the
        // plain pointer from being used after that.
        if (!root) return;
        object->SendMessage(e.function, e.argument);
    }
}

// Clips are parsed in full when loaded, so a malformed file is reported then and not during
// playback.
void RegisterAnimationClipLoader() {
    AssetLoaders::Instance().RegisterLoader<AnimationClip>(
        [](const std::filesystem::path& file, const std::string& contentPath) {
            return AnimationClip::Parse(ReadContentFile(file, contentPath), contentPath);
        });
}

}  // namespace engine
