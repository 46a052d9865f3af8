#pragma once

#include <memory>

namespace engine {

class Object;

// Shared between an object and every Ref to it; the runtime clears it when the object dies.
struct ObjectHandle {
    Object* target = nullptr;
};

// Base of everything a Ref can point at: scene objects and their components.
class Object {
public:
    Object() : handle(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}
    virtual ~Object() { handle->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle; }

private:
    std::shared_ptr<ObjectHandle> handle;
};

// A weak reference to a scene object or component: tests false once its target is destroyed,
// so a reloaded scene or a destroyed enemy never leaves a dangling pointer behind.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle(target ? static_cast<const Object*>(target)->Handle() : nullptr) {}
    Ref(T& target) : Ref(&target) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!handle || !handle->target) return nullptr;
        return static_cast<T*>(handle->target);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() { handle.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    std::shared_ptr<ObjectHandle> handle;
};

}  // namespace engine
