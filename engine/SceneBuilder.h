#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ContentJson.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

// Builds objects from the JSON of a scene or template file into a scene, not yet live: no
// lifecycle hook runs here. Throws ContentError naming the file, object path and field.
class SceneBuilder {
public:
    SceneBuilder(Scene& scene, std::string file) : scene(scene) { context.file = std::move(file); }

    // Every object of the array, as roots (or under `parent`); references resolve at Finish.
    std::vector<GameObject*> BuildObjects(const nlohmann::json& objects, Transform* parent);
    // Resolves the references between the built objects.
    void Finish();
    // Every object made so far, also when building failed half-way.
    const std::vector<Ref<GameObject>>& Created() const { return created; }

    // The whole scene file: {"settings": {…}, "objects": […]}.
    static void BuildScene(Scene& scene, const std::string& file, const std::string& jsonText);

    // The component type names of a scene file or a template's root object that no library
    // registered, each once in file order. Whatever else is wrong is left to the build.
    static std::vector<std::string> UnregisteredTypes(const nlohmann::json& document);

private:
    GameObject& BuildObject(const nlohmann::json& description, Transform* parent,
                            const std::string& parentPath);
    // `siblings`: every component the object's content lists, this one included.
    void BuildComponent(GameObject& object, const nlohmann::json& description,
                        const nlohmann::json& siblings);

    Scene& scene;
    ReadContext context;
    std::vector<Ref<GameObject>> created;
};

}  // namespace engine
