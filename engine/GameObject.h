#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/Value.h"

namespace engine {

class Scene;

// An object of a scene: a name, a tag, a layer, an own active flag, a transform and components.
// Objects are owned by their scene; create them with Create or Instantiate and remove them with
// Destroy (Runtime.h).
class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    // A new, active object in the active scene (under `parent` when given).
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);

    // Active in the hierarchy: the own flag and every ancestor's.
    bool activeSelf() const { return activeFlag; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool CompareTag(const std::string& value) const { return tag == value; }

    Transform& transform() const { return *transformComponent; }
    Scene* scene() const { return owningScene; }

    // Adds a component of the type (and first the ones it requires). On a live, active object
    // it is created and enabled at once; it starts before its first update.
    template <typename T>
    T& AddComponent() {
        return static_cast<T&>(AddComponent(T::StaticType()));
    }
    Component& AddComponent(const TypeInfo& type);

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // The same into `out` (emptied first), for callers that reuse one list every frame.
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;
    // This object first, then its descendants depth first in child order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const;

    Component* GetComponent(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Calls the named operation on every component of this object that has it; no receiver
    // is fine. BroadcastMessage also calls it on every descendant.
    void SendMessage(std::string_view method, const Value& argument = {}) const;
    void BroadcastMessage(std::string_view method, const Value& argument = {}) const;

    // Scene queries over the active scene and the objects that survive loads.
    static GameObject* Find(std::string_view name);  // active objects only
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // "Parent/Child" from the scene root.
    std::string Path() const;

    // Grows whenever the object tree changes: an object made, destroyed, made live,
    // (de)activated or moved in the tree, a component added or destroyed. Whole-tree lookups
    // are kept until it grows.
    static uint64_t TreeVersion();

    GameObject();
    ~GameObject() override;

private:
    friend class Runtime;
    friend class Scene;
    friend class Transform;
    friend class SceneBuilder;
    friend class Component;

    Component& Attach(std::unique_ptr<Component> component);
    static void TreeChanged();

    bool activeFlag = true;
    bool live = false;  // belongs to a running scene (false while a scene or template is built)
    bool destroyQueued = false;
    Scene* owningScene = nullptr;
    Transform* transformComponent = nullptr;
    std::vector<std::unique_ptr<Component>> components;
};

// The component as a T, or nullptr: by the runtime's own type information for component
// classes (a few pointer compares), by dynamic_cast for interfaces.
template <typename T>
T* ComponentAs(Component* component) {
    if constexpr (std::is_base_of_v<Component, T>)
        return component->Type().IsA(T::StaticType()) ? static_cast<T*>(component) : nullptr;
    else
        return dynamic_cast<T*>(component);
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : components)
        if (T* typed = ComponentAs<T>(c.get()); typed && !c->destroyQueued) return typed;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    GetComponents(found);
    return found;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    out.clear();
    for (const auto& c : components)
        if (T* typed = ComponentAs<T>(c.get()); typed && !c->destroyQueued) out.push_back(typed);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transform().Children())
        if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !activeInHierarchy()) return found;
    for (T* own : GetComponents<T>()) found.push_back(own);
    for (Transform* child : transform().Children())
        for (T* each : child->gameObject().GetComponentsInChildren<T>(includeInactive))
            found.push_back(each);
    return found;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (T* found = t->gameObject().GetComponent<T>()) return found;
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return owner->GetComponentInParent<T>();
}

}  // namespace engine
