/*
 * Keeps a scene's objects in a flat owning list and its roots in a second list of plain pointers.
 * Creating an object enters it in both, and moving a subtree carries ownership across for each
 * object in it; both end with GameObject::TreeChanged.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

Scene::~Scene() {
    // Children first is not needed: objects only point at each other, and handles die with them.
    roots.clear();
    objects.clear();
}

GameObject& Scene::NewObject(std::string objectName) {
    auto object = std::make_unique<GameObject>();
    object->name = std::move(objectName);
    object->owningScene = this;
    GameObject& ref = *object;
    objects.push_back(std::move(object));
    roots.push_back(&ref);
    GameObject::TreeChanged();
    return ref;
}

static void Collect(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform().Children()) Collect(child->gameObject(), out);
}

void Scene::MoveRootTo(GameObject& root, Scene& target) {
    if (&target == this) return;
    std::vector<GameObject*> subtree;
    Collect(root, subtree);
    for (GameObject* object : subtree) {
        auto it = std::find_if(objects.begin(), objects.end(),
                               [object](const auto& owned) { return owned.get() == object; });
        if (it == objects.end()) continue;
        // Only the unique_ptr moves, so the object keeps its address and pointers to it stay
        // valid. The emptied slot must be erased before the next search.
        target.objects.push_back(std::move(*it));
        objects.erase(it);
        object->owningScene = &target;
    }
    std::erase(roots, &root);
    if (!root.transform().parent()) target.roots.push_back(&root);
    GameObject::TreeChanged();
}

}  // namespace engine
