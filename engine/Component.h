#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Declares the runtime's type hooks inside a component class; FACILITY_REGISTER(Class) in its
// source file defines them and makes the class known to the content.
#define FACILITY_COMPONENT(Class, BaseClass)                                                     \
public:                                                                                          \
    using Base = BaseClass;                                                                      \
    static const ::engine::TypeInfo& StaticType();                                               \
    const ::engine::TypeInfo& Type() const override {                                            \
        return Class::StaticType();                                                              \
    }                                                                                            \
    static void Reflect(::engine::Reflector<Class>& reflector);                                  \
    static unsigned FrameHooks() {                                                               \
        return ::engine::OwnFrameHooks(&Class::FixedUpdate, &Class::Update, &Class::LateUpdate); \
    }                                                                                            \
                                                                                                 \
private:

// Which of the frame hooks a class (or a base below Component) overrides, as bits of
// FrameHook: the runtime calls only those.
enum FrameHook : unsigned { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };
template <typename F, typename U, typename L>
constexpr unsigned OwnFrameHooks(F, U, L);

// A behaviour attached to a scene object. The runtime calls the hooks below at the moments
// the object's lifecycle and the frame reach them; see Runtime.h for the order.
class Component : public Object {
public:
    using Base = void;
    static const TypeInfo& StaticType();
    static unsigned FrameHooks() { return 0; }
    virtual const TypeInfo& Type() const { return StaticType(); }
    static void Reflect(Reflector<Component>& reflector);

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // A disabled component gets no updates and no OnEnable; its routines keep running.
    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    // Enabled, on an object active in the hierarchy, and created.
    bool isActiveAndEnabled() const;
    // When the component was made, relative to every other: lower was made earlier.
    uint64_t creationOrder() const { return sequence; }

    // Runs the routine at once up to its first wait; it lives until it ends, is stopped, or
    // this object is deactivated or destroyed.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

protected:
    // Lifecycle hooks, called by the runtime only.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    // Physics callbacks, delivered after the physics step.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class RoutineScheduler;
    friend class SceneBuilder;

    GameObject* owner = nullptr;
    bool isEnabled = true;
    bool awoken = false;
    bool enabledCalled = false;  // OnEnable ran without a matching OnDisable
    bool started = false;
    bool startQueued = false;
    bool destroyQueued = false;
    int updateSlot = -1;    // index in the runtime's update list, -1 when not listed
    uint64_t sequence = 0;  // creation order
    std::vector<std::shared_ptr<RoutineState>> routines;
};

// A hook named through a class is Component's own unless some class on the way overrides it.
template <typename F, typename U, typename L>
constexpr unsigned OwnFrameHooks(F, U, L) {
    using Plain = void (Component::*)();
    return (std::is_same_v<F, Plain> ? 0u : unsigned{kFixedUpdateHook}) |
           (std::is_same_v<U, Plain> ? 0u : unsigned{kUpdateHook}) |
           (std::is_same_v<L, Plain> ? 0u : unsigned{kLateUpdateHook});
}

}  // namespace engine
