#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ContentValue.h"

namespace engine {

class GameObject;

// A loaded scene: its objects (owned here) and the order of its root objects.
class Scene {
public:
    std::string name;
    int buildIndex = -1;
    // The scene file's "settings" section, for services (navigation, drawing).
    ContentDocument settings;

    const std::vector<GameObject*>& Roots() const { return roots; }
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects; }

    // A new empty object owned by this scene (not yet live; the runtime makes it live).
    GameObject& NewObject(std::string objectName);
    // Moves `root` and its descendants into `target` as a root there.
    void MoveRootTo(GameObject& root, Scene& target);

    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

private:
    friend class Runtime;
    friend class Transform;
    friend class GameObject;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
};

}  // namespace engine
