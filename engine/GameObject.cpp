/*
 * Implements scene objects: their components, active state, named messages and lookups. Objects
 * that are not live change only their own data, while live ones go through the current Runtime.
 * Changes to the tree raise one counter shared by all objects, which tells holders of cached
 * lookups to refresh them.
 */
#include "engine/GameObject.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

GameObject::GameObject() = default;

// Popping from the back destroys components in reverse order of attachment.
GameObject::~GameObject() {
    // Components die before the object so their handles clear while the object still exists.
    while (!components.empty()) components.pop_back();
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
    return Runtime::Current().CreateObject(std::move(name), parent);
}

namespace {

uint64_t treeVersion = 0;

}  // namespace

uint64_t GameObject::TreeVersion() {
    return treeVersion;
}

void GameObject::TreeChanged() {
    ++treeVersion;
}

bool GameObject::activeInHierarchy() const {
    // Starts at this object's own transform, so its own flag is tested before its ancestors'.
    for (const Transform* t = transformComponent; t; t = t->parent())
        if (!t->gameObject().activeFlag) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (value == activeFlag) return;
    if (!live || !Runtime::Exists()) {
        activeFlag = value;
        TreeChanged();
        return;
    }
    Runtime::Current().SetObjectActive(*this, value);
}

// Links the component to this object without telling the runtime; AddComponent does that
// afterwards. The first Transform attached becomes the object's transform, and later ones do not
// replace it.
Component& GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner = this;
    Component& ref = *component;
    components.push_back(std::move(component));
    TreeChanged();
    if (Transform* t = dynamic_cast<Transform*>(&ref); t && !transformComponent)
        transformComponent = t;
    return ref;
}

Component& GameObject::AddComponent(const TypeInfo& type) {
    for (const auto& required : type.required) {
        const TypeInfo& need = required();
        // Recursion puts the deepest requirement first: if A needs B and B needs C, they attach as
        // C, B, A. A component derived from the needed type also satisfies it.
        if (!GetComponent(need)) AddComponent(need);
    }
    if (!type.createComponent)
        throw std::logic_error("component type " + type.name + " is abstract");
    Component& component = Attach(type.createComponent());
    if (live && Runtime::Exists()) Runtime::Current().OnComponentAttached(component);
    return component;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    // A component waiting to be destroyed counts as absent, so AddComponent can attach a fresh one
    // for a requirement.
    for (const auto& c : components)
        if (!c->destroyQueued && c->Type().IsA(type)) return c.get();
    return nullptr;
}

void GameObject::SendMessage(std::string_view method, const Value& argument) const {
    Runtime::Current().SendMessage(*this, method, argument);
}

void GameObject::BroadcastMessage(std::string_view method, const Value& argument) const {
    SendMessage(method, argument);
    // Copied after this object's own receivers ran, so children they added are included, while
    // changes made by the children's receivers do not disturb the loop.
    const auto children = transform().Children();
    for (Transform* child : children) child->gameObject().BroadcastMessage(method, argument);
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    Runtime::Current().ForEachObject(
        [&](GameObject& object) {
            // The visitor cannot end the walk, so this test keeps the first match.
            if (!found && object.name == name) found = &object;
        },
        false);
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    Runtime::Current().ForEachObject(
        [&](GameObject& object) {
            if (!found && object.tag == tag) found = &object;
        },
        false);
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    Runtime::Current().ForEachObject(
        [&](GameObject& object) {
            if (object.tag == tag) found.push_back(&object);
        },
        false);
    return found;
}

std::string GameObject::Path() const {
    std::string path = name;
    // Prepends one ancestor per step: "C", then "B/C", then "A/B/C".
    for (const Transform* t = transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

}  // namespace engine
