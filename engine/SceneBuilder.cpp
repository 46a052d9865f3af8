#include "engine/SceneBuilder.h"

#include <algorithm>

#include "engine/ContentError.h"
#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Scene.h"

namespace engine {

static const std::vector<std::string> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};

std::vector<GameObject*> SceneBuilder::BuildObjects(const nlohmann::json& objects,
                                                    Transform* parent) {
    context.objectPath.clear();
    context.field.clear();
    if (!objects.is_array()) context.Fail("\"objects\" must be an array");
    std::vector<GameObject*> built;
    const std::string parentPath = parent ? parent->gameObject().Path() : "";
    for (const auto& description : objects) {
        GameObject& object = BuildObject(description, parent, parentPath);
        built.push_back(&object);
        if (!parent) context.roots.push_back(&object);
    }
    return built;
}

GameObject& SceneBuilder::BuildObject(const nlohmann::json& d, Transform* parent,
                                      const std::string& parentPath) {
    context.field.clear();
    context.self = nullptr;
    if (!d.is_object()) {
        context.objectPath = parentPath;
        context.Fail("an object must be a JSON object, got " + JsonTypeName(d));
    }
    if (d.contains("name") && !d["name"].is_string()) {
        context.objectPath = parentPath;
        context.field = "name";
        context.Fail("the name of " +
                     std::string(parentPath.empty() ? "a top-level object" : "a child") +
                     " must be a string, got " + JsonTypeName(d["name"]));
    }
    const std::string name = d.contains("name") ? d["name"].get<std::string>() : "GameObject";
    context.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
    for (const auto& [key, value] : d.items()) {
        (void)value;
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end()) {
            context.field = key;
            context.Fail("unknown object property");
        }
    }

    GameObject& object = scene.NewObject(name);
    created.emplace_back(&object);
    object.Attach(std::make_unique<Transform>());
    if (parent) object.transform().SetParent(parent, false);
    context.self = &object;

    auto read = [&](const char* key, auto& target) {
        if (!d.contains(key)) return;
        context.field = key;
        FieldCodec<std::remove_reference_t<decltype(target)>>::Read(d[key], target, context);
        context.field.clear();
    };
    read("tag", object.tag);
    read("layer", object.layer);
    if (object.layer < 0 || object.layer > 31) {
        context.field = "layer";
        context.Fail("layer must be 0 to 31");
    }
    bool active = true;
    read("active", active);
    object.activeFlag = active;
    glm::vec3 position(0.0f), scale(1.0f);
    glm::quat rotation(1, 0, 0, 0);
    read("position", position);
    read("rotation", rotation);
    read("scale", scale);
    object.transform().SetLocalPosition(position);
    object.transform().SetLocalRotation(rotation);
    object.transform().SetLocalScale(scale);

    if (d.contains("components")) {
        if (!d["components"].is_array()) {
            context.field = "components";
            context.Fail("expected an array");
        }
        for (const auto& component : d["components"]) {
            context.self = &object;
            BuildComponent(object, component, d["components"]);
        }
    }
    if (d.contains("children")) {
        if (!d["children"].is_array()) {
            context.field = "children";
            context.Fail("expected an array");
        }
        const std::string path = context.objectPath;
        for (const auto& child : d["children"]) BuildObject(child, &object.transform(), path);
        context.objectPath = path;
    }
    return object;
}

namespace {

// Whether the object's content lists a component of `type` (or of a type derived from it).
bool Lists(const nlohmann::json& components, const TypeInfo& type) {
    for (const auto& component : components) {
        if (!component.is_object()) continue;
        const auto name = component.find("type");
        if (name == component.end() || !name->is_string()) continue;
        const TypeInfo* listed = TypeRegistry::Instance().Find(name->get<std::string>());
        if (listed && listed->IsA(type)) return true;
    }
    return false;
}

}  // namespace

void SceneBuilder::BuildComponent(GameObject& object, const nlohmann::json& d,
                                  const nlohmann::json& siblings) {
    context.field.clear();
    if (!d.is_object() || !d.contains("type") || !d["type"].is_string())
        context.Fail("a component needs a \"type\" name");
    const std::string typeName = d["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type || !type->isComponent) context.Fail("unknown component type \"" + typeName + "\"");
    if (!type->createComponent)
        context.Fail("component type \"" + typeName + "\" cannot be created");
    for (const auto& required : type->required) {
        const TypeInfo& need = required();
        // One the content lists itself, later on the object, is the one it configures: adding a
        // default one now would leave the object with two.
        if (!object.GetComponent(need) && need.createComponent && !Lists(siblings, need))
            object.Attach(need.createComponent());
    }
    Component& component = object.Attach(type->createComponent());
    for (const auto& [key, value] : d.items()) {
        if (key == "type") continue;
        context.field = typeName + "." + key;
        if (key == "enabled") {
            bool enabled = true;
            FieldCodec<bool>::Read(value, enabled, context);
            component.isEnabled = enabled;
            continue;
        }
        const FieldInfo* field = type->FindField(key);
        if (!field) context.Fail("unknown field of " + typeName);
        field->read(static_cast<Component*>(&component), value, context);
    }
    context.field.clear();
}

void SceneBuilder::Finish() {
    context.RunDeferred();
}

void SceneBuilder::BuildScene(Scene& scene, const std::string& file, const std::string& jsonText) {
    const nlohmann::json doc = ParseContentJson(jsonText, file);
    if (!doc.is_object()) throw ContentError(file + ": a scene must be a JSON object");
    for (const auto& [key, value] : doc.items()) {
        (void)value;
        if (key != "settings" && key != "objects")
            throw ContentError(file + ": unknown scene property \"" + key + "\"");
    }
    if (doc.contains("settings")) {
        if (!doc["settings"].is_object())
            throw ContentError(file + ": \"settings\" must be an object");
        scene.settings = doc["settings"];
    }
    SceneBuilder builder(scene, file);
    if (doc.contains("objects")) builder.BuildObjects(doc["objects"], nullptr);
    builder.Finish();
}

namespace {

void CollectUnregistered(const nlohmann::json& object, std::vector<std::string>& out) {
    if (!object.is_object()) return;
    if (auto components = object.find("components");
        components != object.end() && components->is_array())
        for (const auto& component : *components) {
            if (!component.is_object() || !component.contains("type")) continue;
            const auto& type = component["type"];
            if (!type.is_string()) continue;
            const std::string name = type.get<std::string>();
            const TypeInfo* info = TypeRegistry::Instance().Find(name);
            if ((!info || !info->isComponent) &&
                std::find(out.begin(), out.end(), name) == out.end())
                out.push_back(name);
        }
    if (auto children = object.find("children"); children != object.end() && children->is_array())
        for (const auto& child : *children) CollectUnregistered(child, out);
}

}  // namespace

std::vector<std::string> SceneBuilder::UnregisteredTypes(const nlohmann::json& document) {
    std::vector<std::string> names;
    if (auto objects = document.find("objects");
        document.is_object() && objects != document.end()) {
        if (objects->is_array())
            for (const auto& object : *objects) CollectUnregistered(object, names);
    } else {
        CollectUnregistered(document, names);
    }
    return names;
}

}  // namespace engine
