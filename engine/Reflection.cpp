/*
 * Fills objects from content JSON by looking up each key in the type's field table, and converts
 * the loosely typed Value into method arguments. ReadReflectedFile parses the text, hands it to
 * ReadReflectedObject and then runs the deferred fixups. A ReadContext travels along with the
 * place being read, which Fail puts into its ContentError; Defer saves that place, so a late
 * failure still names the right field. TypeInfo's lookups climb from a type to its bases, and
 * TypeRegistry owns the types they work on.
 */
#include "engine/Reflection.h"

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/ContentJson.h"
#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Runtime.h"

namespace engine {

// Throws on every path, so callers carry on as if the value were good. For file "a.json", object
// "Door" and field "speed" the text is: a.json: object "Door", field "speed": unknown field. Parts
// that are empty are left out.
void ReadContext::Fail(const std::string& problem) const {
    std::string where = file.empty() ? std::string("content") : file;
    if (!objectPath.empty()) where += ": object \"" + objectPath + "\"";
    if (!field.empty()) where += ", field \"" + field + "\"";
    throw ContentError(where + ": " + problem + (within.empty() ? "" : " (in " + within + ")"));
}

static Transform* FindFrom(Transform* start, std::string_view path) {
    if (!start) return nullptr;
    if (path.empty()) return start;
    return start->Find(path);
}

// Paths starting with "." are relative to `self`; without a `self` they are searched among the
// roots like other paths.
GameObject& ReadContext::FindObject(const std::string& path) const {
    Transform* found = nullptr;
    if (path == "." && self) {
        found = &self->transform();
    } else if (path.rfind("./", 0) == 0 && self) {
        found = FindFrom(&self->transform(), std::string_view(path).substr(2));
    } else if (path.rfind("../", 0) == 0 && self) {
        // "../Door" looks for "Door" from the parent, and "../" is the parent itself. An object
        // without a parent finds nothing and fails below.
        found = FindFrom(self->transform().parent(), std::string_view(path).substr(3));
    } else {
        const std::string_view p(path);
        const size_t slash = p.find('/');
        const std::string_view first = p.substr(0, slash);
        // "Room/Door/Handle" picks roots named "Room" and looks for "Door/Handle" in them. Roots
        // may share a name, so the search goes on until one of them has the rest of the path.
        for (const Root& root : roots) {
            if (root.name != first) continue;
            Transform& top = root.object->transform();
            found = slash == std::string_view::npos ? &top : top.Find(p.substr(slash + 1));
            if (found) break;
        }
    }
    if (!found) Fail("no object at path \"" + path + "\"");
    return found->gameObject();
}

// The place is copied because this context moves on to other fields before the fixup runs. Roots
// are left out: RunDeferred hands over those known by then.
void ReadContext::Defer(std::function<void(ReadContext&)> fixup) {
    ReadContext place;
    place.file = file;
    place.objectPath = objectPath;
    place.field = field;
    place.self = self;
    place.within = within;
    deferred.emplace_back(std::move(place), std::move(fixup));
}

void ReadContext::RunDeferred() {
    // Fixups may defer more (nested references); run until none are left.
    while (!deferred.empty()) {
        auto batch = std::move(deferred);
        deferred.clear();
        for (auto& [place, fixup] : batch) {
            place.roots = roots;
            fixup(place);
        }
    }
}

// The type's own fields come before its bases', so a field hides one of the same name further up.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

// Compares addresses, so it relies on each type having a single TypeInfo.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

// An exact match wins, and among equal names the one added first; null when there is none.
const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    for (const auto& t : types)
        if (t->name == name) return t.get();
    // The runtime's own components are named without their namespace; "engine.Camera" is the
    // same type as "Camera".
    if (name.rfind("engine.", 0) == 0) return Find(name.substr(7));
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    for (const auto& t : types)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> all;
    for (const auto& t : types) all.push_back(t.get());
    return all;
}

// Held by pointer, so each TypeInfo stays where it is while the list grows and pointers from Find
// remain valid.
TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    types.push_back(std::move(info));
    return *types.back();
}

// "game::Door" becomes "game.Door"; spaces are dropped.
std::string ContentTypeName(std::string_view cppName) {
    std::string name;
    for (size_t i = 0; i < cppName.size(); ++i) {
        if (cppName[i] == ' ') continue;
        if (cppName[i] == ':' && i + 1 < cppName.size() && cppName[i + 1] == ':') {
            name += '.';
            ++i;
            continue;
        }
        name += cppName[i];
    }
    // The leading dot goes first, so that "::engine::Camera" turns into "engine.Camera" and then
    // "Camera".
    if (name.rfind('.', 0) == 0) name.erase(0, 1);
    if (name.rfind("engine.", 0) == 0) name.erase(0, 7);  // the runtime's own types
    return name;
}

std::string JsonTypeName(const nlohmann::json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "a boolean " + value.dump();
    if (value.is_number()) return "a number " + value.dump();
    if (value.is_string()) return "a string " + value.dump();
    if (value.is_array()) return "an array";
    return "an object";
}

Value ValueFromJson(const ContentValue& value, ReadContext& context) {
    if (value.IsNull()) return Value();
    if (value.IsBool()) return Value(value.AsBool());
    // Tested before IsNumber, which would turn a whole number into a float; ArgumentAs<int> takes
    // no float.
    if (value.IsInteger()) {
        int whole = 0;
        FieldCodec<int>::Read(value, whole, context);
        return Value(whole);
    }
    if (value.IsNumber()) return Value(value.AsFloat());
    if (value.IsString()) return Value(value.AsString());
    context.Fail("expected a boolean, number or string, got " + value.TypeName());
}

void FieldCodec<Value>::Remap(Value& value, const RefRemap& remap) {
    // The other alternatives hold no reference, so there is nothing to remap in them.
    if (auto* ref = std::get_if<Ref<GameObject>>(&value))
        FieldCodec<Ref<GameObject>>::Remap(*ref, remap);
}

// Needs two characters from `at` on, which ReadColor's length check ensures. "80" gives (8 * 16 +
// 0) / 255, about 0.502.
static float HexByte(std::string_view hex, size_t at, ReadContext& c) {
    auto digit = [&](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        c.Fail("bad colour \"" + std::string(hex) + "\"");
    };
    return static_cast<float>(digit(hex[at]) * 16 + digit(hex[at + 1])) / 255.0f;
}

glm::vec4 ReadColor(const ContentValue& value, ReadContext& c) {
    if (value.IsString()) {
        const std::string hex = value.AsString();
        // Seven characters are #RRGGBB with alpha 1, nine are #RRGGBBAA.
        if (hex.size() != 7 && hex.size() != 9) c.Fail("bad colour \"" + hex + "\"");
        if (hex[0] != '#') c.Fail("bad colour \"" + hex + "\"");
        glm::vec4 color(HexByte(hex, 1, c), HexByte(hex, 3, c), HexByte(hex, 5, c), 1.0f);
        if (hex.size() == 9) color.a = HexByte(hex, 7, c);
        return color;
    }
    // Three components leave alpha at 1; other arrays and kinds of value go to the four-component
    // reader below.
    if (value.IsArray() && value.Size() == 3) {
        glm::vec3 rgb;
        ReadVector(value, rgb, c);
        return glm::vec4(rgb, 1.0f);
    }
    glm::vec4 color;
    ReadVector(value, color, c);
    return color;
}

void FieldCodec<glm::quat>::Read(const ContentValue& v, glm::quat& out, ReadContext& c) {
    if (v.IsObject()) {
        for (const char* key : {"x", "y", "z", "w"})
            if (!v.Contains(key) || !v[key].IsNumber()) c.Fail("a quaternion needs x, y, z and w");
        // glm's constructor takes w first. Normalizing keeps it a pure rotation: x, y, z, w of 0,
        // 0, 0, 2 becomes 0, 0, 0, 1.
        out = glm::normalize(
            glm::quat(v["w"].AsFloat(), v["x"].AsFloat(), v["y"].AsFloat(), v["z"].AsFloat()));
        return;
    }
    glm::vec3 euler;
    ReadVector(v, euler, c);
    out = EulerToQuat(euler);
}

// `self` must point at an object of `type`, as nothing can check a void pointer. Fields read
// before a failure keep their new values.
void ReadReflectedObject(const TypeInfo& type, void* self, const ContentValue& v, ReadContext& c) {
    if (!v.IsObject()) c.Fail("expected an object of fields, got " + v.TypeName());
    const std::string outer = c.field;
    for (const auto& [key, value] : v.Json().items()) {
        // Nested objects build a dotted path: "speed" inside "stats" is reported as "stats.speed".
        // The outer name is put back after the loop for the caller's next field.
        c.field = outer.empty() ? key : outer + "." + key;
        const FieldInfo* field = type.FindField(key);
        if (!field) c.Fail("unknown field");
        field->read(self, value, c);
    }
    c.field = outer;
}

void ReadReflectedFile(const TypeInfo& type, void* self, const std::string& text,
                       const std::string& contentPath) {
    // A context of its own makes errors name this file, not the content that refers to it.
    ReadContext inner;
    inner.file = contentPath;
    const nlohmann::json doc = ParseContentJson(text, contentPath);
    ReadReflectedObject(type, self, doc, inner);
    // Last, so that fixups see the object with its fields filled in.
    inner.RunDeferred();
}

std::shared_ptr<void> LoadFieldAsset(std::type_index type, const std::string& path,
                                     std::shared_ptr<void> (*build)(const std::string& text,
                                                                    const std::string& path),
                                     ReadContext& c) {
    AssetDatabase& assets = Runtime::Current().assets();
    try {
        // A loader registered for the type takes precedence; `build` serves only types that have
        // none.
        if (build && !assets.HasLoader(type)) return assets.LoadReflected(type, path, build);
        return assets.LoadAny(type, path);
    } catch (const ContentError& e) {
        // Thrown again through the caller's context, so the message also names the field that
        // asked for the asset.
        c.Fail(e.what());
    }
}

static std::string MethodArgumentError(const std::string& method, const char* expected,
                                       const Value& value) {
    return "operation " + method + " takes " + expected + ", was given " + Describe(value);
}

// No conversions: the number 1 is not accepted as true.
template <>
bool ArgumentAs<bool>(const Value& value, const std::string& method) {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    throw std::invalid_argument(MethodArgumentError(method, "a boolean", value));
}

template <>
int ArgumentAs<int>(const Value& value, const std::string& method) {
    if (auto* i = std::get_if<int>(&value)) return *i;
    throw std::invalid_argument(MethodArgumentError(method, "a whole number", value));
}

// A whole number is widened, so content may write 2 for 2.0; the reverse is refused by
// ArgumentAs<int>.
template <>
float ArgumentAs<float>(const Value& value, const std::string& method) {
    if (auto* f = std::get_if<float>(&value)) return *f;
    if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
    throw std::invalid_argument(MethodArgumentError(method, "a number", value));
}

template <>
std::string ArgumentAs<std::string>(const Value& value, const std::string& method) {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    throw std::invalid_argument(MethodArgumentError(method, "a string", value));
}

template <>
Ref<GameObject> ArgumentAs<Ref<GameObject>>(const Value& value, const std::string& method) {
    if (auto* r = std::get_if<Ref<GameObject>>(&value)) return *r;
    throw std::invalid_argument(MethodArgumentError(method, "an object", value));
}

// Null for an object that has since been destroyed: the Value still holds a Ref, so this does not
// throw.
template <>
GameObject* ArgumentAs<GameObject*>(const Value& value, const std::string& method) {
    return ArgumentAs<Ref<GameObject>>(value, method).get();
}

std::string Describe(const Value& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return std::to_string(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Ref<GameObject>& r) const {
            // The Ref is tested before its name is read, since it yields null once its object is
            // gone.
            return r ? "object \"" + r->name + "\"" : "a destroyed object";
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace engine
