/*
 * Turns scene and template JSON into objects, components and field values. BuildObject gathers the
 * overrides aimed at an object; Build then goes to BuildPlain, which creates it with its
 * components and children, or to BuildInstance, which opens a template and calls Build on its
 * root. Changes travel down as an ordered list of layers in which a later one wins. Each file
 * being read has one ReadContext, a cursor that says where reads and errors are. Finish must come
 * last, to run what the reads deferred.
 */
#include "engine/SceneBuilder.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/ContentJson.h"
#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"

namespace engine {

// Changes written over an object a template made: the instance's own description, or one
// entry of its "overrides", in the file that wrote the instance.
struct SceneBuilder::Layer {
    // Points into the JSON of the file that wrote it, which has to stay loaded while the object is
    // built.
    const nlohmann::json* changes = nullptr;
    ReadContext* context = nullptr;
    std::string writtenAt;   // the instance, by its path in that file
    std::string objectPath;  // the changed object, by its path in that file
    std::string prefix;      // "" for the instance, "overrides.Frame/Leaf." for an entry
    std::string templatePath;
    std::string target;  // the changed object in the template: "" for its root, "Frame/Leaf"
};

// An instance whose objects are being built: its "overrides" wait for the objects they name.
struct SceneBuilder::Instance {
    const nlohmann::json* overrides = nullptr;
    ReadContext* context = nullptr;
    // Tells the template's objects, including those of templates nested in it, from ones an
    // instance adds: OverridesFor looks for this context in the chain of the file being read.
    const ReadContext* inner = nullptr;  // the template's objects are read there
    std::string writtenAt;
    std::string templatePath;
    GameObject* root = nullptr;  // set as soon as it is made
    std::string rootTreePath;
    // Keys of the overrides already given to an object. A key still absent once the template is
    // built is reported as naming nothing.
    std::vector<std::string> matched;
};

// A template's file as one instance reads it, and the files that led to it.
struct SceneBuilder::TemplateFile {
    ReadContext context;
    // Compared by file name to refuse a template that contains itself, and by address to decide
    // whose overrides may reach an object.
    std::vector<const ReadContext*> chain;  // the builder's file first, this one last
};

// One "fields" entry of a layer, for the template's component it names.
struct SceneBuilder::FieldChange {
    const Layer* layer = nullptr;
    std::string key;  // "Door", or "Door[1]" for the object's second Door
    const nlohmann::json* fields = nullptr;
    const TypeInfo* type = nullptr;
    // Counted from 0 among the components of exactly this type in the object's own list, so "Door"
    // and "Door[0]" name the same one.
    size_t ordinal = 0;
    bool used = false;
};

namespace {

const std::vector<std::string> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
const std::vector<std::string> kInstanceKeys = {"template", "name",       "tag",      "layer",
                                                "active",   "position",   "rotation", "scale",
                                                "fields",   "components", "children", "overrides"};
// Not the name: the template's paths and the other overrides go by it.
const std::vector<std::string> kOverrideKeys = {
    "tag", "layer", "active", "position", "rotation", "scale", "fields", "components", "children"};
// Deeper than any content nests templates; only bounds the search for an unnamed instance's name.
constexpr int kMaxTemplateNesting = 64;

bool Lists(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the object's content lists a component of `type` (or of a type derived from it).
bool Lists(const nlohmann::json& components, const TypeInfo& type) {
    // Malformed entries and unknown names are skipped without an error, since BuildComponent fails
    // on them when their turn comes.
    for (const auto& component : components) {
        if (!component.is_object()) continue;
        const auto name = component.find("type");
        if (name == component.end() || !name->is_string()) continue;
        const TypeInfo* listed = TypeRegistry::Instance().Find(name->get<std::string>());
        if (listed && listed->IsA(type)) return true;
    }
    return false;
}

std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// Points the file's one cursor at a place. Each call overwrites the last, so it has to come right
// before the read or Fail that uses it; the returned reference names this place only until the
// next At on the same file.
ReadContext& At(ReadContext& file, const std::string& objectPath, GameObject* self,
                std::string field) {
    file.objectPath = objectPath;
    file.self = self;
    file.field = std::move(field);
    return file;
}

// Sets only the field of the cursor, so the caller must already have put the object's path there.
void CheckKeys(const nlohmann::json& description, const std::vector<std::string>& allowed,
               ReadContext& file, const std::string& prefix, const std::string& problem) {
    for (const auto& [key, value] : description.items()) {
        (void)value;
        if (Lists(allowed, key)) continue;
        file.field = prefix + key;
        file.Fail(problem);
    }
}

std::shared_ptr<Template> LoadTemplate(const std::string& path) {
    return Runtime::Current().assets().Load<Template>(path);
}

}  // namespace

SceneBuilder::SceneBuilder(Scene& scene, std::string file) : scene(scene) {
    context.file = std::move(file);
}

// Defined here because the nested types the members hold are incomplete in the header and complete
// only in this file.
SceneBuilder::~SceneBuilder() = default;

std::vector<GameObject*> SceneBuilder::BuildObjects(const nlohmann::json& objects,
                                                    Transform* parent) {
    context.objectPath.clear();
    context.field.clear();
    if (!objects.is_array()) context.Fail("\"objects\" must be an array");
    std::vector<GameObject*> built;
    // With a parent, paths start at its place in the scene and no root is recorded. Without one
    // they start empty, and each finished object is entered in context.roots.
    const std::string parentPath = parent ? parent->gameObject().Path() : "";
    for (const auto& description : objects) {
        GameObject& object = BuildObject(description, context, parent, parentPath, parentPath);
        built.push_back(&object);
        if (!parent) context.roots.push_back({object.name, &object});
    }
    return built;
}

void SceneBuilder::CheckDescription(const nlohmann::json& d, ReadContext& file,
                                    const std::string& parentLocalPath) {
    // The object has no checked name yet, so errors are placed at its parent.
    At(file, parentLocalPath, nullptr, "");
    if (!d.is_object()) file.Fail("an object must be a JSON object, got " + JsonTypeName(d));
    // The contains test has to come first: operator[] on a const json object is undefined for a
    // missing key.
    if (d.contains("name") && !d["name"].is_string()) {
        file.field = "name";
        file.Fail("the name of " +
                  std::string(parentLocalPath.empty() ? "a top-level object" : "a child") +
                  " must be a string, got " + JsonTypeName(d["name"]));
    }
}

// The two paths differ once a template is entered: the local one is the place in the describing
// file, the tree one the place in the scene. If a template whose root is "Gate" is placed as
// "Yard/North", its child "Leaf" is "Gate/Leaf" locally and "Yard/North/Leaf" in the tree. Errors
// use the first, override matching the second.
GameObject& SceneBuilder::BuildObject(const nlohmann::json& d, ReadContext& file, Transform* parent,
                                      const std::string& parentTreePath,
                                      const std::string& parentLocalPath) {
    CheckDescription(d, file, parentLocalPath);
    const std::string name = NameOf(d);
    const Place place{d, file, Join(parentLocalPath, name), Join(parentTreePath, name)};
    return Build(place, parent, OverridesFor(place.treePath, file));
}

GameObject& SceneBuilder::Build(const Place& place, Transform* parent, std::vector<Layer> layers) {
    if (place.description.contains("template"))
        return BuildInstance(place, parent, std::move(layers));
    return BuildPlain(place, parent, layers);
}

GameObject& SceneBuilder::BuildInstance(const Place& place, Transform* parent,
                                        std::vector<Layer> layers) {
    const nlohmann::json& d = place.description;
    ReadContext& file = At(place.context, place.localPath, nullptr, "");
    CheckKeys(d, kInstanceKeys, file, "", "unknown property of a template instance");
    file.field = "template";
    if (!d["template"].is_string())
        file.Fail("expected a template path, got " + JsonTypeName(d["template"]));
    const std::string path = d["template"].get<std::string>();
    std::vector<const ReadContext*> chain = ChainOf(file);
    std::string names;
    bool again = false;
    // Without this test a template that contains itself would recurse without end. If A holds B
    // and B holds A again, the chain while reading B is scene, A, B, and the message reads scene
    // -> A -> B -> A.
    for (const ReadContext* each : chain) {
        names += each->file + " -> ";
        again = again || each->file == path;
    }
    if (again) file.Fail("the template is an instance of itself: " + names + path);

    const nlohmann::json* overrides = nullptr;
    if (auto found = d.find("overrides"); found != d.end()) {
        if (!found->is_object()) {
            file.field = "overrides";
            file.Fail("expected an object of changes by the path of the template's object");
        }
        // All entries are checked before the template is loaded, so a malformed one fails before
        // this instance has created any object.
        for (const auto& [key, entry] : found->items()) {
            file.field = "overrides." + key;
            if (!entry.is_object())
                file.Fail("an override must be a JSON object, got " + JsonTypeName(entry));
            CheckKeys(entry, kOverrideKeys, file, "overrides." + key + ".",
                      "an override may change tag, layer, active, position, rotation, scale, "
                      "fields, components and children");
        }
        overrides = &*found;
    }
    std::shared_ptr<Template> asset;
    try {
        asset = LoadTemplate(path);
    } catch (const ContentError& e) {
        // The override checks above may have moved the field, so it is set back before the load
        // error is passed on from the instance's place.
        file.field = "template";
        file.Fail(e.what());
    }

    // Held by pointer so that the context keeps its address while more templates are added;
    // layers, instances and chains all point to it. It stays after the instance is built because
    // Finish still runs its deferred work.
    TemplateFile& read = *templateFiles.emplace_back(std::make_unique<TemplateFile>());
    ReadContext& inner = read.context;
    read.chain = std::move(chain);
    read.chain.push_back(&inner);
    inner.file = asset->path;
    inner.within = "instance \"" + place.localPath + "\" of " + file.file +
                   (file.within.empty() ? "" : ", " + file.within);
    Instance& instance = instances.emplace_back();
    instance.overrides = overrides;
    instance.context = &file;
    instance.inner = &inner;
    instance.writtenAt = place.localPath;
    instance.templatePath = path;
    // The instance's own description goes in front, below the layers handed in from further out.
    // If a scene places A, and A's root is itself an instance of B, the list for B's root becomes
    // A's description, then the scene's, so the scene has the last word.
    layers.insert(layers.begin(), Layer{&d, &file, place.localPath, place.localPath, "", path, ""});
    CheckDescription(asset->root.Json(), inner, "");
    const std::string rootName = NameOf(asset->root.Json());
    GameObject& object = Build(Place{asset->root.Json(), inner, rootName, place.treePath}, parent,
                               std::move(layers));
    // Recorded under the name the template gives its root, even when the instance renames it,
    // because local paths within the template start with that name.
    inner.roots = {{rootName, &object}};

    // Nested instances pushed and popped entries of their own during Build, so this one is the
    // last again and is fetched afresh. Overrides are matched as objects get built, so only now is
    // it known which keys met none.
    const Instance& built = instances.back();
    if (overrides)
        for (const auto& [key, entry] : overrides->items()) {
            (void)entry;
            if (Lists(built.matched, key)) continue;
            At(file, place.localPath, nullptr, "overrides." + key);
            file.Fail(path + " has no object \"" + key + "\"");
        }
    instances.pop_back();
    return object;
}

GameObject& SceneBuilder::BuildPlain(const Place& place, Transform* parent,
                                     const std::vector<Layer>& layers) {
    const nlohmann::json& d = place.description;
    ReadContext& file = At(place.context, place.localPath, nullptr, "");
    CheckKeys(d, kObjectKeys, file, "", "unknown object property");
    std::string name = d.contains("name") ? d["name"].get<std::string>() : "GameObject";
    // The last name given wins, which is also the name NameOf found when the paths were made. The
    // two have to agree, or the paths would not match the real object names.
    for (const Layer& layer : layers)
        if (auto given = layer.changes->find("name"); given != layer.changes->end())
            name = given->get<std::string>();

    GameObject& object = scene.NewObject(name);
    created.emplace_back(&object);
    // The Transform is attached first because parenting and the pose below go through it.
    object.Attach(std::make_unique<Transform>());
    if (parent) object.transform().SetParent(parent, false);
    // The first object built after an instance is pushed is its root. Several instances wait at
    // once when a template's root is itself an instance, and they all get this same object.
    for (Instance& instance : instances)
        if (!instance.root) {
            instance.root = &object;
            instance.rootTreePath = place.treePath;
        }

    // A property comes from the last layer that writes it, else from the description.
    auto read = [&](const char* key, auto& target) -> ReadContext* {
        // Only the winning value is decoded. The winner's At call is also the last one made, so
        // the returned context still points at its place and can report a range error, as for the
        // layer below. Null means that nobody wrote the property and the target keeps its default.
        const nlohmann::json* value = nullptr;
        ReadContext* from = nullptr;
        if (auto own = d.find(key); own != d.end()) {
            value = &*own;
            from = &At(file, place.localPath, &object, key);
        }
        for (const Layer& layer : layers)
            if (auto given = layer.changes->find(key); given != layer.changes->end()) {
                value = &*given;
                from = &At(*layer.context, layer.writtenAt, &object, layer.prefix + key);
            }
        if (value)
            FieldCodec<std::remove_reference_t<decltype(target)>>::Read(*value, target, *from);
        return from;
    };
    read("tag", object.tag);
    if (ReadContext* from = read("layer", object.layer);
        from && (object.layer < 0 || object.layer > 31))
        from->Fail("layer must be 0 to 31");
    bool active = true;
    read("active", active);
    // A plain store, so no activation hook runs while the object is still being built.
    object.activeFlag = active;
    glm::vec3 position(0.0f), scale(1.0f);
    // The constructor takes w first, so this is the identity rotation.
    glm::quat rotation(1, 0, 0, 0);
    read("position", position);
    read("rotation", rotation);
    read("scale", scale);
    object.transform().SetLocalPosition(position);
    object.transform().SetLocalRotation(rotation);
    object.transform().SetLocalScale(scale);

    // Components are read before the children exist, so a field that refers to a child cannot be
    // settled during the read and has to wait for Finish.
    BuildComponents(place, object, layers);
    BuildChildren(place, object, layers);
    return object;
}

std::vector<SceneBuilder::FieldChange> SceneBuilder::FieldChangesOf(
    const std::vector<Layer>& layers, GameObject& object) {
    // The result follows the order of the layers, which BuildComponent relies on to let the later
    // one win. Its entries point into the layers and their JSON and must not outlive them.
    std::vector<FieldChange> changes;
    for (const Layer& layer : layers) {
        auto fields = layer.changes->find("fields");
        if (fields == layer.changes->end()) continue;
        ReadContext& written =
            At(*layer.context, layer.writtenAt, &object, layer.prefix + "fields");
        if (!fields->is_object()) written.Fail("expected an object of fields by component type");
        for (const auto& [key, values] : fields->items()) {
            written.field = layer.prefix + "fields." + key;
            if (!values.is_object())
                written.Fail("expected an object of fields, got " + JsonTypeName(values));
            FieldChange change{&layer, key, &values};
            std::string typeName = key;
            // For "Door[1]" the bracket is at 4, the type name is "Door" and the digits are the 7
            // - 4 - 2 = 1 character between the brackets, which gives ordinal 1. At most three
            // digits are accepted, which keeps stoul in range. A key that does not end in ']' is
            // looked up whole.
            if (const size_t open = key.find('['); open != std::string::npos && key.back() == ']') {
                typeName = key.substr(0, open);
                const std::string digits = key.substr(open + 1, key.size() - open - 2);
                if (digits.empty() || digits.size() > 3 ||
                    digits.find_first_not_of("0123456789") != std::string::npos)
                    written.Fail("expected Type or Type[n] for the n-th component of a type");
                change.ordinal = std::stoul(digits);
            }
            change.type = TypeRegistry::Instance().Find(typeName);
            if (!change.type || !change.type->isComponent)
                written.Fail("unknown component type \"" + typeName + "\"");
            changes.push_back(change);
        }
    }
    return changes;
}

// The array `key` of a description, or null when it has none; `file` names the place.
static const nlohmann::json* ArrayAt(const nlohmann::json& d, const std::string& key,
                                     ReadContext& file) {
    auto found = d.find(key);
    if (found == d.end()) return nullptr;
    if (!found->is_array()) file.Fail("expected an array");
    return &*found;
}

void SceneBuilder::BuildComponents(const Place& place, GameObject& object,
                                   const std::vector<Layer>& layers) {
    std::vector<FieldChange> changes = FieldChangesOf(layers, object);
    ReadContext& file = place.context;
    if (auto* own = ArrayAt(place.description, "components",
                            At(file, place.localPath, &object, "components"))) {
        std::vector<const TypeInfo*> seen;
        for (const auto& component : *own) {
            const TypeInfo* type = nullptr;
            if (component.is_object() && component.contains("type") &&
                component["type"].is_string())
                type = TypeRegistry::Instance().Find(component["type"].get<std::string>());
            // Counts the earlier entries of this type in the description, so components attached
            // only to meet a requirement do not shift the numbering. In the list Door, Light, Door
            // the third entry has ordinal 1.
            const size_t ordinal = static_cast<size_t>(std::count(seen.begin(), seen.end(), type));
            seen.push_back(type);
            std::vector<const FieldChange*> mine;
            // A change has to name the exact type; a base type does not match. Several layers may
            // change the same component, and their order is kept.
            for (FieldChange& change : changes)
                if (type && change.type == type && change.ordinal == ordinal) {
                    change.used = true;
                    mine.push_back(&change);
                }
            BuildComponent(object, component, *own, At(file, place.localPath, &object, ""), "",
                           mine);
        }
    }
    // Only components in the description's own list can use a change. One left over, even if it
    // names a component that a layer adds, is an error and not silently dropped.
    for (const FieldChange& change : changes) {
        if (change.used) continue;
        const Layer& layer = *change.layer;
        At(*layer.context, layer.writtenAt, &object, layer.prefix + "fields." + change.key)
            .Fail(layer.templatePath + " has no component " + change.key + " on " +
                  (layer.target.empty() ? "its root" : "\"" + layer.target + "\""));
    }
    // Added components follow the template's own, in layer order, and are read in the context of
    // the file that wrote them.
    for (const Layer& layer : layers) {
        ReadContext& written = *layer.context;
        auto* added = ArrayAt(*layer.changes, "components",
                              At(written, layer.writtenAt, &object, layer.prefix + "components"));
        if (!added) continue;
        for (const auto& component : *added)
            BuildComponent(object, component, *added, At(written, layer.writtenAt, &object, ""),
                           layer.prefix);
    }
}

void SceneBuilder::BuildChildren(const Place& place, GameObject& object,
                                 const std::vector<Layer>& layers) {
    ReadContext& file = place.context;
    if (auto* own =
            ArrayAt(place.description, "children", At(file, place.localPath, &object, "children")))
        for (const auto& child : *own)
            BuildObject(child, file, &object.transform(), place.treePath, place.localPath);
    for (const Layer& layer : layers) {
        ReadContext& written = *layer.context;
        auto* added = ArrayAt(*layer.changes, "children",
                              At(written, layer.writtenAt, &object, layer.prefix + "children"));
        if (!added) continue;
        // The child hangs under this object in the tree but is described in the layer's file, so
        // it gets that file's context and path. A "Bolt" added by the override "Frame/Leaf" of an
        // instance "Gate" has the local path "Gate/Frame/Leaf/Bolt".
        for (const auto& child : *added)
            BuildObject(child, written, &object.transform(), place.treePath, layer.objectPath);
    }
}

void SceneBuilder::BuildComponent(GameObject& object, const nlohmann::json& d,
                                  const nlohmann::json& siblings, ReadContext& file,
                                  const std::string& fieldPrefix,
                                  const std::vector<const FieldChange*>& changes) {
    file.field.clear();
    if (!d.is_object() || !d.contains("type") || !d["type"].is_string())
        file.Fail("a component needs a \"type\" name");
    const std::string typeName = d["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type || !type->isComponent) file.Fail("unknown component type \"" + typeName + "\"");
    if (!type->createComponent) file.Fail("component type \"" + typeName + "\" cannot be created");
    for (const auto& required : type->required) {
        const TypeInfo& need = required();
        // One the content lists itself, later on the object, is the one it configures: adding a
        // default one now would leave the object with two.
        if (!object.GetComponent(need) && need.createComponent && !Lists(siblings, need))
            object.Attach(need.createComponent());
    }
    Component& component = object.Attach(type->createComponent());

    // Each field is read once, from whoever wrote it last: a list of references read twice
    // would leave the first read's fixups pointing into the list that replaced it.
    struct Source {
        std::string key;
        const nlohmann::json* value;
        ReadContext* context;
        std::string objectPath;
        std::string field;
    };
    // Each source keeps its place as its own strings, because the contexts are shared and At
    // overwrites them from one source to the next.
    std::vector<Source> sources;
    for (const auto& [key, value] : d.items())
        if (key != "type")
            sources.push_back(
                {key, &value, &file, file.objectPath, fieldPrefix + typeName + "." + key});
    for (const FieldChange* change : changes) {
        const Layer& layer = *change->layer;
        for (const auto& [key, value] : change->fields->items()) {
            Source source{key, &value, layer.context, layer.writtenAt,
                          layer.prefix + "fields." + change->key + "." + key};
            const std::string& name = key;  // clang 14 cannot capture a structured binding
            auto same = std::find_if(sources.begin(), sources.end(),
                                     [&name](const Source& s) { return s.key == name; });
            // A change takes over the slot of the value it replaces, and a field not written
            // before goes to the end. If the template says 2, one layer 3 and a later layer 5, the
            // list holds one source, the 5.
            if (same != sources.end())
                *same = std::move(source);
            else
                sources.push_back(std::move(source));
        }
    }
    for (const Source& source : sources) {
        ReadContext& from = At(*source.context, source.objectPath, &object, source.field);
        // Handled before FindField because it is accepted for any component type and goes to
        // isEnabled, not through a FieldInfo. The direct store runs no enable hook.
        if (source.key == "enabled") {
            bool enabled = true;
            FieldCodec<bool>::Read(*source.value, enabled, from);
            component.isEnabled = enabled;
            continue;
        }
        const FieldInfo* field = type->FindField(source.key);
        if (!field) from.Fail("unknown field of " + typeName);
        field->read(static_cast<Component*>(&component), *source.value, from);
    }
    file.field.clear();
}

std::vector<const ReadContext*> SceneBuilder::ChainOf(const ReadContext& file) const {
    // A context that belongs to no template is taken to be the builder's own, whose chain is just
    // itself.
    for (const auto& read : templateFiles)
        if (&read->context == &file) return read->chain;
    return {&context};
}

std::vector<SceneBuilder::Layer> SceneBuilder::OverridesFor(const std::string& treePath,
                                                            const ReadContext& file) {
    std::vector<Layer> found;
    // Only the template's own objects: what an instance adds is not the template's.
    const std::vector<const ReadContext*> chain = ChainOf(file);
    // Goes from the innermost instance outwards, so that the changes of outer files come later in
    // the list and win.
    for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
        Instance& instance = *it;
        if (!instance.root || !instance.overrides) continue;
        // Passes only when the object is described in the instance's template or in a template
        // nested there. A child that the instance adds is read in the outer file, whose chain
        // lacks this context, even though its tree path would fit.
        if (std::find(chain.begin(), chain.end(), instance.inner) == chain.end()) continue;
        // The slash keeps an instance at "Yard/Gate" from claiming "Yard/Gate2/Leaf", while
        // "Yard/Gate/Frame/Leaf" leaves "Frame/Leaf" to look up. The root itself never matches;
        // its changes are the instance's own properties.
        const std::string below = instance.rootTreePath + "/";
        if (treePath.rfind(below, 0) != 0) continue;
        const std::string relative = treePath.substr(below.size());
        auto entry = instance.overrides->find(relative);
        // The first object at a path takes its override, as a reference would find it.
        if (entry == instance.overrides->end() || Lists(instance.matched, relative)) continue;
        instance.matched.push_back(relative);
        found.push_back(Layer{&*entry, instance.context, instance.writtenAt,
                              instance.writtenAt + "/" + relative, "overrides." + relative + ".",
                              instance.templatePath, relative});
    }
    return found;
}

std::string SceneBuilder::NameOf(const nlohmann::json& d) const {
    const nlohmann::json* at = &d;
    // Keeps the template alive while `at` points into its JSON.
    std::shared_ptr<Template> held;
    // An unnamed instance takes the name of its template, hop by hop: if the entry and template A
    // are unnamed and A is an instance of B, whose root is "Gate", the result is "Gate". Unnamed
    // templates that lead to each other use up the hops and end at the default name.
    for (int hop = 0; hop < kMaxTemplateNesting && at->is_object(); ++hop) {
        if (auto name = at->find("name"); name != at->end() && name->is_string())
            return name->get<std::string>();
        auto path = at->find("template");
        if (path == at->end() || !path->is_string()) break;
        // A template that cannot be read names nothing here; building the instance reports it.
        try {
            held = LoadTemplate(path->get<std::string>());
        } catch (const ContentError&) {
            break;
        }
        at = &held->root.Json();
    }
    return "GameObject";
}

void SceneBuilder::Finish() {
    // Has to wait until all objects are built: a template's roots are filled in only when its
    // instance is done, and those of the builder's file one object at a time.
    context.RunDeferred();
    for (const auto& read : templateFiles) read->context.RunDeferred();
}

void SceneBuilder::BuildScene(Scene& scene, const std::string& file, const std::string& jsonText) {
    // Descriptions and layers refer into this document without copying it, so it has to outlive
    // the build.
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
        scene.settings = ContentDocument(doc["settings"]);
    }
    // Errors leave as exceptions with the scene partly filled, so a caller has to discard it when
    // this throws.
    SceneBuilder builder(scene, file);
    if (doc.contains("objects")) builder.BuildObjects(doc["objects"], nullptr);
    builder.Finish();
}

namespace {

// Children and override entries have the same shape as an object, so both go through this function
// again. Each name is kept once, in the order first met. Templates named by an instance are not
// opened.
void CollectUnregistered(const nlohmann::json& object, std::vector<std::string>& out) {
    if (!object.is_object()) return;
    auto note = [&out](const std::string& name) {
        // A registered type that is not a component is listed too, as BuildComponent would refuse
        // it just the same.
        const TypeInfo* info = TypeRegistry::Instance().Find(name);
        if ((!info || !info->isComponent) && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    };
    if (auto components = object.find("components");
        components != object.end() && components->is_array())
        for (const auto& component : *components) {
            if (!component.is_object() || !component.contains("type")) continue;
            if (const auto& type = component["type"]; type.is_string())
                note(type.get<std::string>());
        }
    // An instance's changes name types too: "fields" by type ("Door[1]"), and its overrides.
    if (auto fields = object.find("fields"); fields != object.end() && fields->is_object())
        for (const auto& [key, values] : fields->items()) {
            (void)values;
            // Without a bracket find gives npos and substr keeps the whole key, so "Door[1]" and
            // "Door" both give "Door".
            note(key.substr(0, key.find('[')));
        }
    if (auto children = object.find("children"); children != object.end() && children->is_array())
        for (const auto& child : *children) CollectUnregistered(child, out);
    if (auto overrides = object.find("overrides");
        overrides != object.end() && overrides->is_object())
        for (const auto& [path, entry] : overrides->items()) {
            (void)path;
            CollectUnregistered(entry, out);
        }
}

}  // namespace

std::vector<std::string> SceneBuilder::UnregisteredTypes(const nlohmann::json& document) {
    std::vector<std::string> names;
    // A document with "objects" is taken as a scene, any other as a single object, which is the
    // form of a template. On JSON that is not an object find returns end(), and
    // CollectUnregistered then ignores the value, so the result is empty.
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
