#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/ContentValue.h"
#include "engine/Value.h"

namespace engine {

class Component;
class GameObject;
class TypeInfo;
template <typename T>
class Reflector;

// What a content file is being read into, for resolving paths and naming the place of an error.
class ReadContext {
public:
    std::string file;        // content path of the scene, template or asset
    std::string objectPath;  // "Player/Camera"
    std::string field;       // "maxSpeed"
    GameObject* self = nullptr;
    // The file's own top-level objects, by the names the file gives them: a template's instance
    // may be renamed, and its own paths still start with the template's name.
    struct Root {
        std::string name;
        GameObject* object = nullptr;
    };
    std::vector<Root> roots;
    // For a template's objects: the instance it is building ("instance \"Level/Door\" of
    // scenes/Game.json"), named in every error.
    std::string within;

    // Throws a ContentError naming the file, object and field.
    [[noreturn]] void Fail(const std::string& problem) const;
    // "Player/Camera" from the file's roots, "." for the object itself, "./A/B" below it,
    // "../A" from its parent. Fails when nothing matches.
    GameObject& FindObject(const std::string& path) const;
    // Runs `fixup` once every object of the file exists (references may point forward);
    // errors it raises still name this place.
    void Defer(std::function<void(ReadContext&)> fixup);
    void RunDeferred();

private:
    std::vector<std::pair<ReadContext, std::function<void(ReadContext&)>>> deferred;
};

// Maps the objects of an original tree to their clones while a tree is instantiated.
class RefRemap {
public:
    virtual ~RefRemap() = default;
    virtual Object* Map(Object* original) const = 0;
};

// How a field of type F is read from content and fixed up when its owner is cloned.
// Specialised in ReflectionCodecs.h for the value types content can hold.
template <typename F, typename Enable = void>
struct FieldCodec;

struct FieldInfo {
    std::string name;
    std::string group;    // the editor heading it is listed under ("" at the top)
    bool hidden = false;  // kept in content but not shown in the editor
    std::function<void(void* self, const ContentValue& value, ReadContext& context)> read;
    std::function<void(const void* source, void* target, const RefRemap& remap)> copy;
};

struct MethodInfo {
    std::string name;
    bool takesArgument = false;
    std::function<void(void* self, const Value& argument)> invoke;
};

// Everything the runtime knows about one class: its content name, fields, named operations,
// execution order and the components it requires beside it.
class TypeInfo {
public:
    std::string name;  // "Door", "Studio.Game.Enemy"
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    int executionOrder = 0;
    unsigned frameHooks = ~0u;  // the FrameHook bits the class overrides (components)
    std::function<std::unique_ptr<Component>()> createComponent;  // empty when abstract
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<std::function<const TypeInfo&()>> required;

    // Searches this class, then its bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    bool IsA(const TypeInfo& other) const;
};

// Every class the content may name. Components register once per program (FACILITY_REGISTER).
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    // By content name; the runtime's own types have no namespace in it ("Camera"), and answer
    // to "engine.Camera" too.
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

    TypeInfo& Add(std::unique_ptr<TypeInfo> info);

    // Builds and stores the description of T from T::Reflect.
    template <typename T>
    TypeInfo& Define(std::string_view cppName);
    // A plain reflected struct (nested in a component, or a content asset such as an item).
    template <typename T>
    const TypeInfo& Plain();

private:
    std::vector<std::unique_ptr<TypeInfo>> types;
};

// "Studio::Game::Enemy" -> "Studio.Game.Enemy"; "engine::Outline" -> "Outline"
std::string ContentTypeName(std::string_view cppName);

template <typename T>
concept Reflectable = requires(Reflector<T>& r) {
    T::Reflect(r);
};

// Handed to T::Reflect: the one place a class lists its editable fields and named operations.
template <typename T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info(info) {}

    template <typename F, typename C>
    requires std::is_base_of_v<C, T> Reflector& Field(const char* name, F C::*member);

    template <typename C, typename R>
    requires std::is_base_of_v<C, T> Reflector& Method(const char* name, R (C::*method)());

    template <typename C, typename R, typename A>
    requires std::is_base_of_v<C, T> Reflector& Method(const char* name, R (C::*method)(A));

    // The editor heading of the fields declared after it.
    Reflector& Group(const char* heading) {
        group = heading;
        return *this;
    }
    // The field declared last is not shown in the editor.
    Reflector& Hidden();

    // Lower runs earlier (creation, start, updates); equal orders run in creation order.
    Reflector& ExecutionOrder(int order) {
        info.executionOrder = order;
        return *this;
    }

    // Adding this component adds a C first when the object has none.
    template <typename C>
    Reflector& Requires();

private:
    static T* Self(void* self);
    static const T* Self(const void* self);
    TypeInfo& info;
    std::string group;
};

}  // namespace engine
