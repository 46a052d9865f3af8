/*
 * Turns content values into C++ fields and builds the class descriptions that make this possible.
 * A class's Reflect lists its members on a Reflector, which stores type-erased read and copy
 * functions in a TypeInfo; these call the FieldCodec that the compiler picks from the member's
 * type. Read checks a value and writes the field or fails through the ReadContext, while Remap
 * points a clone's references at the cloned objects. Object paths are resolved later through
 * ReadContext::Defer, so the address of a reference being read must stay valid until the deferred
 * fixups have run.
 */
#pragma once

// Included by the source file of each reflected class: defines how fields are read from
// content, and FACILITY_REGISTER, which makes a class known to the content.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ContentError.h"
#include "engine/ContentValue.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/InputState.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

namespace engine {

// Names for an enum's values in content; specialise with FACILITY_ENUM_NAMES. Without names,
// content gives the number.
template <typename E>
struct EnumNames {
    // Without names the enum codec compiles its string branch away, so content has to give an
    // integer.
    static constexpr bool defined = false;
};

// Each entry is a braced pair such as {"Open", DoorMode::Open}. The preprocessor splits these at
// their inner commas, but __VA_ARGS__ joins them again. The macro has to come before any code that
// instantiates the enum's codec. The array is static, so the returned span stays valid after the
// call.
#define FACILITY_ENUM_NAMES(Enum, ...)                                          \
    template <>                                                                 \
    struct engine::EnumNames<Enum> {                                            \
        static constexpr bool defined = true;                                   \
        static std::span<const std::pair<const char*, Enum>> Values() {         \
            static const std::pair<const char*, Enum> values[] = {__VA_ARGS__}; \
            return values;                                                      \
        }                                                                       \
    };

Value ValueFromJson(const ContentValue& value, ReadContext& context);
glm::vec4 ReadColor(const ContentValue& value, ReadContext& context);

template <typename F>
struct FieldCodec<F, std::enable_if_t<std::is_same_v<F, bool>>> {
    static void Read(const ContentValue& v, F& out, ReadContext& c) {
        if (!v.IsBool()) c.Fail("expected true or false, got " + v.TypeName());
        out = v.AsBool();
    }
    static void Remap(F&, const RefRemap&) {}
};

// bool also counts as an integral type, so it is excluded here; otherwise a bool field would match
// two specialisations and not compile.
template <typename F>
struct FieldCodec<F, std::enable_if_t<std::is_integral_v<F> && !std::is_same_v<F, bool>>> {
    static void Read(const ContentValue& v, F& out, ReadContext& c) {
        // Unsigned first: an unsigned JSON number also counts as an integer, and above the
        // largest signed one it would read back negative.
        if (v.IsUnsigned()) {
            const auto wide = v.AsUnsigned();
            // Both sides are unsigned long long, so the limit of F cannot wrap: for an 8-bit
            // unsigned field 255 passes and 256 fails.
            if (wide > static_cast<unsigned long long>(std::numeric_limits<F>::max()))
                c.Fail("number " + v.Dump() + " out of range");
            out = static_cast<F>(wide);
            return;
        }
        if (v.IsInteger()) {
            // The lower bound is compared as signed and the upper as unsigned, because the largest
            // 64-bit unsigned limit would turn into -1 as a long long. The wide > 0 test keeps
            // negatives out of the unsigned comparison, where -1 would become
            // 18446744073709551615. For an 8-bit signed field, -129 fails the first test and -128
            // passes both.
            const auto wide = v.AsInteger();
            if (wide < static_cast<long long>(std::numeric_limits<F>::min()) ||
                (wide > 0 && static_cast<unsigned long long>(wide) >
                                 static_cast<unsigned long long>(std::numeric_limits<F>::max())))
                c.Fail("number " + v.Dump() + " out of range");
            out = static_cast<F>(wide);
            return;
        }
        c.Fail("expected a whole number, got " + v.TypeName());
    }
    static void Remap(F&, const RefRemap&) {}
};

template <typename F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static void Read(const ContentValue& v, F& out, ReadContext& c) {
        if (!v.IsNumber()) c.Fail("expected a number, got " + v.TypeName());
        if constexpr (std::is_same_v<F, float>)
            out = v.AsFloat();
        else
            out = static_cast<F>(v.AsDouble());
    }
    static void Remap(F&, const RefRemap&) {}
};

template <>
struct FieldCodec<std::string> {
    static void Read(const ContentValue& v, std::string& out, ReadContext& c) {
        if (!v.IsString()) c.Fail("expected a string, got " + v.TypeName());
        out = v.AsString();
    }
    static void Remap(std::string&, const RefRemap&) {}
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const ContentValue& v, E& out, ReadContext& c) {
        using U = std::underlying_type_t<E>;
        // A number is read by the codec of the underlying type, so it is checked against that
        // type's range and not against the listed names.
        if (v.IsInteger()) {
            U raw{};
            FieldCodec<U>::Read(v, raw, c);
            out = static_cast<E>(raw);
            return;
        }
        if constexpr (EnumNames<E>::defined) {
            if (v.IsString()) {
                const std::string written = v.AsString();
                // The match is exact and case-sensitive, and the first entry wins, so several
                // names may stand for one value.
                for (const auto& [name, value] : EnumNames<E>::Values())
                    if (written == name) {
                        out = value;
                        return;
                    }
                c.Fail("unknown value \"" + written + "\"");
            }
        }
        c.Fail("expected an enumeration value, got " + v.TypeName());
    }
    static void Remap(E&, const RefRemap&) {}
};

// Keys by their names ("LeftControl", "E"), as content writes them; numbers would change
// meaning whenever the key list grows.
template <>
struct FieldCodec<KeyCode> {
    // This full specialisation takes precedence over the general enum codec, which is why a number
    // is refused here although other enums accept one.
    static void Read(const ContentValue& v, KeyCode& out, ReadContext& c) {
        if (!v.IsString()) c.Fail("expected a key name, got " + v.TypeName());
        const std::string name = v.AsString();
        const auto key = KeyCodeFromName(name);
        if (!key) c.Fail("unknown key \"" + name + "\"");
        out = *key;
    }
    static void Remap(KeyCode&, const RefRemap&) {}
};

template <int N, typename T>
void ReadVector(const ContentValue& v, glm::vec<N, T>& out, ReadContext& c) {
    // The length must match exactly: [1, 2] for a vec3 fails rather than leaving z at its old
    // value.
    if (!v.IsArray() || v.Size() != N)
        c.Fail("expected an array of " + std::to_string(N) + " numbers, got " + v.TypeName());
    for (int i = 0; i < N; ++i) {
        if (!v[i].IsNumber()) c.Fail("expected numbers in the array, got " + v[i].TypeName());
        if constexpr (std::is_same_v<T, float>)
            out[i] = v[i].AsFloat();
        else
            out[i] = static_cast<T>(v[i].AsDouble());
    }
}

template <>
struct FieldCodec<glm::vec2> {
    static void Read(const ContentValue& v, glm::vec2& out, ReadContext& c) {
        ReadVector(v, out, c);
    }
    static void Remap(glm::vec2&, const RefRemap&) {}
};
template <>
struct FieldCodec<glm::vec3> {
    static void Read(const ContentValue& v, glm::vec3& out, ReadContext& c) {
        ReadVector(v, out, c);
    }
    static void Remap(glm::vec3&, const RefRemap&) {}
};
// Colours: [r, g, b, a] from 0 to 1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<glm::vec4> {
    // The codec is chosen by type alone, so a reflected vec4 is read as a colour whatever the
    // member is used for.
    static void Read(const ContentValue& v, glm::vec4& out, ReadContext& c) {
        out = ReadColor(v, c);
    }
    static void Remap(glm::vec4&, const RefRemap&) {}
};
// Rotations: Euler degrees [x, y, z], or a quaternion {"x","y","z","w"}.
template <>
struct FieldCodec<glm::quat> {
    static void Read(const ContentValue& v, glm::quat& out, ReadContext& c);
    static void Remap(glm::quat&, const RefRemap&) {}
};

template <>
struct FieldCodec<Value> {
    static void Read(const ContentValue& v, Value& out, ReadContext& c) {
        out = ValueFromJson(v, c);
    }
    static void Remap(Value& value, const RefRemap& remap);
};

template <typename F>
struct FieldCodec<std::vector<F>> {
    static void Read(const ContentValue& v, std::vector<F>& out, ReadContext& c) {
        if (!v.IsArray()) c.Fail("expected an array, got " + v.TypeName());
        out.clear();
        // The vector gets its final size before any element is read. A Ref element hands its own
        // address to a deferred fixup, and growing the vector element by element could move it and
        // leave that address dangling. For the same reason the vector must not be resized before
        // the fixups run.
        out.resize(v.Size());
        const std::string field = c.field;
        for (size_t i = 0; i < v.Size(); ++i) {
            // The index goes into the field name so that an error points at the element, for
            // example "waypoints[2]". Nested arrays extend it further, as in "rows[1][0]", and
            // each level puts back the name it started with.
            c.field = field + "[" + std::to_string(i) + "]";
            FieldCodec<F>::Read(v[i], out[i], c);
        }
        c.field = field;
    }
    static void Remap(std::vector<F>& values, const RefRemap& remap) {
        // Elements are visited even when F holds no references; for those types the element's
        // Remap does nothing.
        for (F& value : values) FieldCodec<F>::Remap(value, remap);
    }
};

// References: the path of an object in the same file ("Player/Camera", "./Child", "../Sibling"),
// or null. A component reference takes that object's component of the type.
template <typename T>
struct FieldCodec<Ref<T>> {
    static void Read(const ContentValue& v, Ref<T>& out, ReadContext& c) {
        if (v.IsNull()) {
            // Null needs no lookup, so it takes effect at once instead of through a fixup.
            out = nullptr;
            return;
        }
        if (!v.IsString()) c.Fail("expected an object path, got " + v.TypeName());
        const std::string path = v.AsString();
        // The fixup keeps the address of the reference and a copy of the path, since the content
        // value may be gone by the time it runs. The object holding the reference must neither
        // move nor be destroyed before then; until the fixup runs, the reference keeps its
        // previous value.
        Ref<T>* target = &out;
        c.Defer([target, path](ReadContext& context) {
            GameObject& object = context.FindObject(path);
            if constexpr (std::is_same_v<T, GameObject>) {
                *target = &object;
            } else {
                // The component can only be looked up now that the file's objects exist. An object
                // without one is an error in the content, not a null reference.
                T* component = object.GetComponent<T>();
                if (!component)
                    context.Fail("object \"" + path + "\" has no " + T::StaticType().name);
                *target = component;
            }
        });
    }
    static void Remap(Ref<T>& ref, const RefRemap& remap) {
        // A null reference stays null and never reaches the map.
        if (!ref) return;
        Object* mapped = remap.Map(ref.get());
        // The cast relies on the map pairing an object with a clone of the same type. When the map
        // returns the original, the reference is left untouched.
        if (mapped != ref.get()) ref = static_cast<T*>(mapped);
    }
};

// Assets: a content path ("items/Energy.json", "sprites/gear.png"), or null.
template <typename T>
struct FieldCodec<std::shared_ptr<T>> {
    static void Read(const ContentValue& v, std::shared_ptr<T>& out, ReadContext& c);
    // Nothing to remap: copying the field copies the shared pointer, so a clone shares the asset
    // with its original.
    static void Remap(std::shared_ptr<T>&, const RefRemap&) {}
};

// Content handlers: [{"target": path, "method": name, "argument": value}, …].
template <typename... Args>
struct FieldCodec<Event<Args...>> {
    static void Read(const ContentValue& v, Event<Args...>& out, ReadContext& c) {
        if (!v.IsArray()) c.Fail("expected an array of handlers, got " + v.TypeName());
        auto& calls = out.PersistentCalls();
        calls.clear();
        // Sized once up front, because reading a target defers a fixup that writes into
        // calls[i].target; adding calls one at a time could move the earlier ones.
        calls.resize(v.Size());
        for (size_t i = 0; i < v.Size(); ++i) {
            const ContentValue h = v[i];
            if (!h.IsObject() || !h.Contains("target") || !h.Contains("method") ||
                !h["method"].IsString())
                c.Fail("a handler needs \"target\" and \"method\"");
            calls[i].method = h["method"].AsString();
            // A handler without "argument" keeps the argument of a newly constructed call.
            if (h.Contains("argument")) calls[i].argument = ValueFromJson(h["argument"], c);
            FieldCodec<Ref<GameObject>>::Read(h["target"], calls[i].target, c);
        }
    }
    static void Remap(Event<Args...>& event, const RefRemap& remap) {
        // Both parts of a call are remapped, so a handler aimed at an object inside the cloned
        // tree calls that object's clone, and its argument gets the same treatment.
        for (PersistentCall& call : event.PersistentCalls()) {
            FieldCodec<Ref<GameObject>>::Remap(call.target, remap);
            FieldCodec<Value>::Remap(call.argument, remap);
        }
    }
};

void ReadReflectedObject(const TypeInfo& type, void* self, const ContentValue& v, ReadContext& c);
// Reads a whole content file's text into a plain reflected object (an item definition).
void ReadReflectedFile(const TypeInfo& type, void* self, const std::string& text,
                       const std::string& contentPath);

// A nested plain struct with its own Reflect: a JSON object of its fields.
template <typename F>
requires(Reflectable<F> && !std::is_base_of_v<Component, F>) struct FieldCodec<F> {
    static void Read(const ContentValue& v, F& out, ReadContext& c) {
        // The address is passed as a plain F pointer, which is the form Reflector<F>::Self expects
        // for a type that is not a component.
        ReadReflectedObject(TypeRegistry::Instance().Plain<F>(), &out, v, c);
    }
    static void Remap(F& value, const RefRemap& remap) {
        // The struct was already copied along with the field that contains it. Passing the same
        // address as source and target makes each copy function skip the assignment and only
        // remap.
        for (const FieldInfo& field : TypeRegistry::Instance().Plain<F>().fields)
            field.copy(&value, &value, remap);
    }
};

// The asset at `path` for a field: through its type's loader, or for a plain reflected type
// without one, made by `build` from the file's text. Fails `c` naming the field.
std::shared_ptr<void> LoadFieldAsset(std::type_index type, const std::string& path,
                                     std::shared_ptr<void> (*build)(const std::string& text,
                                                                    const std::string& path),
                                     ReadContext& c);

template <typename T>
void FieldCodec<std::shared_ptr<T>>::Read(const ContentValue& v, std::shared_ptr<T>& out,
                                          ReadContext& c) {
    if (v.IsNull()) {
        out = nullptr;
        return;
    }
    if (!v.IsString()) c.Fail("expected an asset path, got " + v.TypeName());
    // Stays null for a component or a type without Reflect, which leaves the type's loader as the
    // only way to get the asset.
    std::shared_ptr<void> (*build)(const std::string&, const std::string&) = nullptr;
    if constexpr (Reflectable<T> && !std::is_base_of_v<Component, T>)
        build = [](const std::string& text, const std::string& assetPath) {
            auto asset = std::make_shared<T>();
            ReadReflectedFile(TypeRegistry::Instance().Plain<T>(), asset.get(), text, assetPath);
            // The pointer loses its static type but keeps its control block, so the asset is still
            // destroyed as a T.
            return std::static_pointer_cast<void>(asset);
        };
    // Casting back from void is valid only if the stored pointer was made from a T pointer, so a
    // loader found for typeid(T) has to return exactly that.
    out = std::static_pointer_cast<T>(LoadFieldAsset(typeid(T), v.AsString(), build, c));
}

// Undoes the conversion to void. A component must have been passed as a Component pointer and
// anything else as a T pointer, because with multiple inheritance a T and its Component part can
// have different addresses. Passing the wrong form would read the wrong memory.
template <typename T>
T* Reflector<T>::Self(void* self) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(static_cast<Component*>(self));
    else
        return static_cast<T*>(self);
}

template <typename T>
const T* Reflector<T>::Self(const void* self) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<const T*>(static_cast<const Component*>(self));
    else
        return static_cast<const T*>(self);
}

// The member may belong to a base C of T, so a class can also list what it inherits. The field
// takes the heading set by the latest Group call.
template <typename T>
template <typename F, typename C>
requires std::is_base_of_v<C, T> Reflector<T>
&Reflector<T>::Field(const char* name, F C::*member) {
    FieldInfo field;
    field.name = name;
    field.group = group;
    field.read = [member](void* self, const ContentValue& v, ReadContext& c) {
        FieldCodec<F>::Read(v, Self(self)->*member, c);
    };
    field.copy = [member](const void* source, void* target, const RefRemap& remap) {
        F& value = Self(target)->*member;
        // Cloning passes two objects: the value is copied first and then remapped, since the copy
        // still refers to the original tree. With source equal to target only the remap is needed.
        if (source != target) value = Self(source)->*member;
        FieldCodec<F>::Remap(value, remap);
    };
    info.fields.push_back(std::move(field));
    return *this;
}

template <typename A>
A ArgumentAs(const Value& value, const std::string& method);

template <typename T>
template <typename C, typename R>
requires std::is_base_of_v<C, T> Reflector<T>
&Reflector<T>::Method(const char* name, R (C::*method)()) {
    // The argument is ignored and the method's result is discarded.
    info.methods.push_back(
        {name, false, [method](void* self, const Value&) { (Self(self)->*method)(); }});
    return *this;
}

template <typename T>
template <typename C, typename R, typename A>
requires std::is_base_of_v<C, T> Reflector<T>
&Reflector<T>::Method(const char* name, R (C::*method)(A)) {
    using Arg = std::remove_cvref_t<A>;
    // The lambda outlives this call, so it owns a copy of the name. For a parameter such as const
    // std::string&, Arg is std::string; the converted temporary lives only until the method
    // returns, so the method must not keep a reference to it.
    std::string methodName = name;
    info.methods.push_back({name, true, [method, methodName](void* self, const Value& v) {
                                (Self(self)->*method)(ArgumentAs<Arg>(v, methodName));
                            }});
    return *this;
}

template <typename T>
Reflector<T>& Reflector<T>::Hidden() {
    // Acts on the last field added, so it has to follow that field's Field call; before the first
    // field it has no effect.
    if (!info.fields.empty()) info.fields.back().hidden = true;
    return *this;
}

template <typename T>
template <typename C>
Reflector<T>& Reflector<T>::Requires() {
    // Stores a function instead of calling StaticType here, so C is not registered while T is
    // still being described. Two components that require each other would otherwise re-enter the
    // initialisation of their static descriptions.
    info.required.push_back([]() -> const TypeInfo& { return C::StaticType(); });
    return *this;
}

// Does not look for an existing entry; the static inside StaticType is what limits it to one run
// per class.
template <typename T>
TypeInfo& TypeRegistry::Define(std::string_view cppName) {
    auto info = std::make_unique<TypeInfo>();
    info->name = ContentTypeName(cppName);
    info->type = typeid(T);
    info->isComponent = std::is_base_of_v<Component, T>;
    if constexpr (std::is_base_of_v<Component, T>) info->frameHooks = T::FrameHooks();
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<typename T::Base, void>) {
        // Asking for the base's description registers the base first if needed. Its fields are not
        // copied; lookups reach them through this pointer.
        info->base = &T::Base::StaticType();
        // Inherited before Reflect runs, so that Reflect can override it: with a base at -10 the
        // class also gets -10, unless its own Reflect calls ExecutionOrder(5).
        info->executionOrder = info->base->executionOrder;
    }
    // An abstract class, or one without a default constructor, is still described but leaves
    // createComponent empty.
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>)
        info->createComponent = [] { return std::unique_ptr<Component>(new T()); };
    Reflector<T> reflector(*info);
    T::Reflect(reflector);
    return Add(std::move(info));
}

template <typename T>
const TypeInfo& TypeRegistry::Plain() {
    // The static is separate for each T, so the search and the Reflect call happen once and later
    // calls return the stored reference.
    static const TypeInfo& info = [this]() -> const TypeInfo& {
        if (const TypeInfo* existing = Find(typeid(T))) return *existing;
        auto made = std::make_unique<TypeInfo>();
        // This name depends on the compiler and is not a content name; plain types are found by
        // their type.
        made->name = typeid(T).name();
        made->type = typeid(T);
        Reflector<T> reflector(*made);
        T::Reflect(reflector);
        return Add(std::move(made));
    }();
    return info;
}

}  // namespace engine

#define FACILITY_CONCAT_INNER(a, b) a##b
// The extra level lets __LINE__ expand before the tokens are pasted, giving for example
// facilityRegistered42 instead of facilityRegistered__LINE__.
#define FACILITY_CONCAT(a, b) FACILITY_CONCAT_INNER(a, b)

// Defines Class::StaticType; the class becomes known to content when it is first called, which
// its library's registration function does for each of its classes (see README).
#define FACILITY_REGISTER(Class)                                      \
    const ::engine::TypeInfo& Class::StaticType() {                   \
        static const ::engine::TypeInfo& info =                       \
            ::engine::TypeRegistry::Instance().Define<Class>(#Class); \
        return info;                                                  \
    }

// For a class a test or benchmark program defines itself: FACILITY_REGISTER, and known to
// content as the program starts (a program's own object files are always linked).
#define FACILITY_REGISTER_IN_PROGRAM(Class)                                              \
    FACILITY_REGISTER(Class)                                                             \
    namespace {                                                                          \
    [[maybe_unused]] const bool FACILITY_CONCAT(facilityRegistered,                      \
                                                __LINE__) = (Class::StaticType(), true); \
    }
