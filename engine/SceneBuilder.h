#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

// Builds objects from the JSON of a scene or template file into a scene, not yet live: no
// lifecycle hook runs here. Throws ContentError naming the file, object path and field.
//
// An object may be an instance of a template: {"template": "templates/Door.json", …} builds
// the template's tree and changes it by what the instance writes beside the path (its own
// name, tag, layer, active and transform; "fields" of the template's components by type;
// added "components" and "children"; "overrides" of the template's objects by path). Paths
// written in the template resolve among the instance's own objects.
class SceneBuilder {
public:
    SceneBuilder(Scene& scene, std::string file);
    ~SceneBuilder();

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
    struct Layer;
    struct Instance;
    struct FieldChange;
    struct TemplateFile;
    // Where one object of the tree is written: its description, the file's context and its
    // path in that file, beside its path in the built tree.
    struct Place {
        const nlohmann::json& description;
        ReadContext& context;
        std::string localPath;
        std::string treePath;
    };

    // Refuses a description that is not an object or names itself with something else.
    static void CheckDescription(const nlohmann::json& description, ReadContext& file,
                                 const std::string& parentLocalPath);
    GameObject& BuildObject(const nlohmann::json& description, ReadContext& file, Transform* parent,
                            const std::string& parentTreePath, const std::string& parentLocalPath);
    GameObject& Build(const Place& place, Transform* parent, std::vector<Layer> layers);
    GameObject& BuildInstance(const Place& place, Transform* parent, std::vector<Layer> layers);
    GameObject& BuildPlain(const Place& place, Transform* parent, const std::vector<Layer>& layers);
    // The object's components: the description's, changed by the layers' "fields", then the
    // layers' own; and its children likewise.
    void BuildComponents(const Place& place, GameObject& object, const std::vector<Layer>& layers);
    void BuildChildren(const Place& place, GameObject& object, const std::vector<Layer>& layers);
    // The layers' "fields", each for a type and the how-manyth component of it.
    static std::vector<FieldChange> FieldChangesOf(const std::vector<Layer>& layers,
                                                   GameObject& object);
    // A component of the description, its fields changed by the layers' "fields" for it.
    // `siblings` is the list it stands in: a component it requires that is listed there too is
    // not added a second time.
    void BuildComponent(GameObject& object, const nlohmann::json& description,
                        const nlohmann::json& siblings, ReadContext& file,
                        const std::string& fieldPrefix,
                        const std::vector<const FieldChange*>& changes = {});
    // The "overrides" entries of the instances being built that name the object at treePath,
    // written in `file`, innermost instance first.
    std::vector<Layer> OverridesFor(const std::string& treePath, const ReadContext& file);
    // The files that instantiated `file`, the builder's own first, ending with `file`.
    std::vector<const ReadContext*> ChainOf(const ReadContext& file) const;
    // The name a description gives its object, following templates for an unnamed instance.
    std::string NameOf(const nlohmann::json& description) const;

    Scene& scene;
    ReadContext context;
    std::vector<Ref<GameObject>> created;
    std::vector<std::unique_ptr<TemplateFile>> templateFiles;  // one per instance built
    std::vector<Instance> instances;                           // the instances being built
};

}  // namespace engine
