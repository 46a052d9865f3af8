/*
 * Runs the game one frame at a time and owns what lives in it: the active scene, a persistent
 * scene that outlasts scene switches, the services, the suspended routines and the background
 * loads. Step fixes the order of a frame: clocks and input, loads, fixed steps, starts, updates,
 * routine resumes, drawing, then destruction and at most one scene switch. Objects are built
 * silently and get their first hooks in MakeLive; from then on activation, enabling and
 * destruction go through the lifecycle methods, which keep the update list and the start queue in
 * step. Hooks can create, destroy or disable objects while these lists are walked, so the code
 * works with weak refs, nulled slots and queues moved out before use.
 */
#include "engine/Runtime.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/ContentJson.h"
#include "engine/Event.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneBuilder.h"
#include "engine/ServiceTypes.h"
#include "engine/Template.h"

namespace engine {
namespace {

// Set by the constructor and cleared at the end of the destructor, so Current() still works inside
// hooks that run during teardown.
Runtime* current = nullptr;

// Hooks are run through here so that Guard knows which component and which hook is executing.
template <typename Hook>
void Call(Component& component, Hook hook, const char* hookName) {
    Guard::Call(component, hookName, hook);
}

// A lower execution order goes first, and the creation sequence settles ties: order -5 with
// sequence 9 runs before order 0 with sequence 2.
bool SortsBefore(const Component* a, const Component* b, uint64_t sa, uint64_t sb) {
    const int oa = a->Type().executionOrder, ob = b->Type().executionOrder;
    return oa != ob ? oa < ob : sa < sb;
}

// The path is relative to the content root, so "Main" gives "scenes/Main.json"; callers use the
// same string in error messages.
std::string SceneFile(std::string_view sceneName) {
    return "scenes/" + std::string(sceneName) + ".json";
}

// Logs why and answers the line logged.
std::string SceneNotLoaded(std::string_view sceneName, const std::string& why) {
    std::string line = "Scene \"" + std::string(sceneName) + "\" not loaded: " + why;
    Log::Error(line);
    return line;
}

}  // namespace

// A background scene load: the file is read in one frame, built in the next, and the switch
// waits for allowSceneActivation.
class SceneLoad {
public:
    // AdvanceLoads moves a load on by at most one stage per frame. Switching means the request
    // sits in pendingSwitch and the end of Step will carry it out.
    enum class Stage { Read, Build, WaitForActivation, Switching };
    std::string sceneName;
    std::shared_ptr<AsyncOperation> operation;
    Stage stage = Stage::Read;
    // Holds the file's content between the Read frame and the Build frame.
    std::string text;
    // Built but not live: no hook of its components has run, and none will until the switch passes
    // it to ActivateLoadedScene.
    std::unique_ptr<Scene> scene;
};

Runtime::Runtime(RuntimeOptions options)
    : opts(std::move(options)),
      assetDatabase(std::make_unique<AssetDatabase>(opts.contentRoot)),
      scheduler(std::make_unique<RoutineScheduler>(timeState)),
      mainThreadWork(std::make_shared<MainThreadQueue>()),
      active(std::make_unique<Scene>()),
      persistent(std::make_unique<Scene>()) {
    // Throwing from the constructor means this object's destructor does not run, so the pointer to
    // the existing Runtime stays intact.
    if (current) throw std::logic_error("a Runtime already exists");
    current = this;
    active->name = "Untitled";
    persistent->name = "DontDestroyOnLoad";
    const std::filesystem::path build = opts.contentRoot / "build.json";
    // A missing build.json is not an error. The build list stays empty, scenes can still be loaded
    // by name, and loading by index fails.
    if (std::filesystem::exists(build)) {
        try {
            const auto doc = ParseContentJson(ReadContentFile(build, "build.json"), "build.json");
            if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
                throw ContentError("build.json: expected {\"scenes\": [names]}");
            for (const auto& name : doc["scenes"]) {
                if (!name.is_string())
                    throw ContentError("build.json: scene names must be strings");
                // Names are added as they are read, so a bad entry keeps those before it: ["A", 5,
                // "B"] logs an error and leaves just "A" in the list.
                buildList.push_back(name.get<std::string>());
            }
        } catch (const ContentError& e) {
            Log::Error(e.what());
        }
    }
}

Runtime::~Runtime() {
    // Work still queued for the main thread is dropped before teardown instead of running against
    // objects that are going away.
    mainThreadWork->Clear();
    // Objects go first, while the scheduler and the services still exist: DestroyNow calls the
    // scheduler for each component, and the OnDisable and OnDestroy hooks may reach for a service.
    for (Scene* scene : {active.get(), persistent.get()}) {
        // Copied because DestroyNow edits the scene's own list of roots.
        const auto roots = scene->Roots();
        DestroyNow(roots);
    }
    loads.clear();
    scheduler.reset();
    services.clear();
    current = nullptr;
}

Runtime& Runtime::Current() {
    if (!current) throw std::logic_error("no Runtime is running");
    return *current;
}

bool Runtime::Exists() {
    return current != nullptr;
}

// The index keeps a plain pointer while the services vector owns the object; sorting moves the
// owners, not the services, so indexed pointers stay valid. The stable sort keeps services of
// equal Order in the order they were added.
void Runtime::AddService(std::type_index type, std::unique_ptr<Service> service) {
    serviceIndex[type] = service.get();
    services.push_back(std::move(service));
    std::stable_sort(services.begin(), services.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

// Returns a copy so that a service callback can add another service without breaking the loop that
// called it. The newcomer joins from the next loop on.
std::vector<Service*> Runtime::SortedServices() const {
    std::vector<Service*> list;
    for (const auto& s : services) list.push_back(s.get());
    return list;
}

// Zero, negative, NaN and infinite values become 0, which pauses game time. Deltas, fixed steps
// and delayed destroys then stand still while unscaled time runs on.
void Time::SetTimeScale(float value) {
    Runtime::Current().time().timeScale = value > 0 && std::isfinite(value) ? value : 0.0f;
}

// ---- frame

void Runtime::Step(float unscaledFrameTime) {
    // A negative, NaN or infinite frame time counts as zero. The negated comparison is what
    // catches NaN, since NaN >= 0 is false.
    if (!(unscaledFrameTime >= 0) || !std::isfinite(unscaledFrameTime)) unscaledFrameTime = 0;
    TimeState& t = timeState;
    // A long stall is cut to maximumDeltaTime so that it does not cause a burst of fixed steps.
    // With a maximum of 0.1 and a frame of 0.5, unscaledTime grows by 0.1 and realtimeSinceStartup
    // by the full 0.5.
    const float frame = std::min(unscaledFrameTime, t.maximumDeltaTime);
    t.frameCount += 1;
    t.unscaledDeltaTime = frame;
    t.deltaTime = frame * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += frame;
    t.realtimeSinceStartup += unscaledFrameTime;

    inputState.BeginFrame(inputSource ? inputSource->Poll() : InputFrame{});
    for (Service* s : SortedServices()) s->OnFrameStart();
    mainThreadWork->Drain();
    // Runs before any component hook of the frame, so a load that becomes ready to switch here
    // does so at the end of this same frame.
    AdvanceLoads();

    fixedAccumulator += t.deltaTime;
    // Consumes game time in whole fixed steps and carries the rest over: with an empty
    // accumulator, a delta of 0.05 and a fixed step of 0.02 give two steps and leave 0.01. The
    // small tolerance lets a sum that rounding left a hair short still count as a full step.
    while (fixedAccumulator + 1e-6 >= t.fixedDeltaTime) {
        fixedAccumulator -= t.fixedDeltaTime;
        RunFixedStep();
    }

    // Comes after the fixed steps, so a component still waiting for its Start gets no FixedUpdate
    // in this frame, but does get its first Update.
    RunStarts();
    RunUpdates(&Component::Update);
    // What the updates made starts now, before the next frame's updates (a Destroy in such a
    // Start takes effect at the end of this frame).
    RunStarts();
    scheduler->ResumeFrameWaits();
    for (Service* s : SortedServices()) s->OnUpdate(t.deltaTime);
    RunUpdates(&Component::LateUpdate);
    for (Service* s : SortedServices()) s->OnLateUpdate(t.deltaTime);
    for (Service* s : SortedServices()) s->OnDraw();
    scheduler->ResumeEndOfFrame();

    // Measured in game time. Destroy without a delay just queues the object, so this list does not
    // grow while it is being walked, and FlushDestroyed below removes the object in the same
    // frame.
    for (auto it = delayedDestroys.begin(); it != delayedDestroys.end();) {
        if (t.time >= it->when) {
            if (GameObject* object = it->object.get()) Destroy(*object);
            it = delayedDestroys.erase(it);
        } else {
            ++it;
        }
    }
    // Done before the switch, so objects destroyed in this frame are gone by the time the services
    // hear that the scene is unloading.
    FlushDestroyed();

    if (pendingSwitch) {
        // The request is taken out and cleared before it is acted on, so a LoadScene called by a
        // hook of the incoming scene is kept for the end of the next frame.
        PendingSwitch request = std::move(*pendingSwitch);
        pendingSwitch.reset();
        if (request.operation) {
            for (auto& load : loads) {
                if (load->operation != request.operation || !load->scene) continue;
                auto scene = std::move(load->scene);
                ActivateLoadedScene(std::move(scene));
                request.operation->progressValue = 1;
                request.operation->done = true;
            }
            std::erase_if(loads, [](const auto& l) { return l->operation->done; });
        } else {
            LoadSceneNow(request.sceneName);
        }
    }
}

void Runtime::RunFixedStep() {
    TimeState& t = timeState;
    // Hooks in a fixed step read the fixed step as deltaTime. The frame's own value is put back
    // afterwards because the updates later in Step depend on it.
    const float frameDelta = t.deltaTime;
    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    RunUpdates(&Component::FixedUpdate);
    for (Service* s : SortedServices()) s->OnFixedStep(t.fixedDeltaTime);
    scheduler->ResumeFixedStep();
    t.deltaTime = frameDelta;
    t.inFixedStep = false;
}

void Runtime::RunStarts() {
    // A Start can create or enable components, which queue their own Start, so batches are taken
    // until none is left. Moving the queue out lets those hooks append to it safely.
    while (!pendingStarts.empty()) {
        auto batch = std::move(pendingStarts);
        pendingStarts.clear();
        std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            return SortsBefore(a, b, a->sequence, b->sequence);
        });
        // Clearing the flags up front lets a component that is skipped below as disabled be queued
        // again when it is next enabled.
        for (Component* c : batch) c->startQueued = false;
        for (size_t i = 0; i < batch.size(); ++i) {
            Component* c = batch[i];
            // The started check also covers a component that was disabled and enabled again during
            // the batch and so sits in the queue a second time.
            if (!c || c->started || !c->enabledCalled || c->destroyQueued) continue;
            // Set before the call, so a Start that disables and re-enables its own component does
            // not queue another Start.
            c->started = true;
            Call(
                *c, [c] { c->Start(); }, "Start");
        }
    }
}

void Runtime::RunUpdates(void (Component::*hook)()) {
    // Enabling appends to the list and disabling leaves a null, so it is compacted, sorted and
    // renumbered here, before a walk begins. Slots and hook lists must be rebuilt together, as
    // both hold positions in updateList.
    if (updateListDirty) {
        std::erase(updateList, nullptr);
        std::stable_sort(updateList.begin(), updateList.end(),
                         [](const Component* a, const Component* b) {
                             return SortsBefore(a, b, a->sequence, b->sequence);
                         });
        for (auto& slots : hookSlots) slots.clear();
        for (size_t i = 0; i < updateList.size(); ++i) {
            updateList[i]->updateSlot = static_cast<int>(i);
            // Bit 0 stands for FixedUpdate, bit 1 for Update and bit 2 for LateUpdate, matching
            // the choice of list below. A value of 6 puts the component in the Update and
            // LateUpdate lists.
            const unsigned hooks = updateList[i]->Type().frameHooks;
            for (size_t h = 0; h < hookSlots.size(); ++h)
                if (hooks & (1u << h)) hookSlots[h].push_back(static_cast<uint32_t>(i));
        }
        updateListDirty = false;
    }
    const char* name = hook == &Component::Update       ? "Update"
                       : hook == &Component::LateUpdate ? "LateUpdate"
                                                        : "FixedUpdate";
    // Only the components whose class overrides the hook; the list holds their slots, and a
    // slot emptied meanwhile is skipped.
    const std::vector<uint32_t>& slots = hookSlots[hook == &Component::FixedUpdate ? 0
                                                   : hook == &Component::Update    ? 1
                                                                                   : 2];
    // A component enabled by a hook during this walk is appended to updateList but not to the hook
    // lists, so it waits for the next pass. Access by index stays valid even if that append
    // reallocates the vector.
    const size_t count = slots.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updateList[slots[i]];
        if (!c || !c->started) continue;
        Call(
            *c, [c, hook] { (c->*hook)(); }, name);
    }
}

// ---- lifecycle

void Runtime::QueueStart(Component& c) {
    // startQueued prevents a second entry while one is pending, and started makes Start a
    // once-only hook across later disables and enables.
    if (c.started || c.startQueued) return;
    c.startQueued = true;
    pendingStarts.push_back(&c);
}

// Called from AwakeAndEnable, so the component already has the sequence number that the sort
// relies on. It is listed and queued before OnEnable runs, so an OnEnable that disables the
// component finds an entry for Disable to remove. Transforms just get the flag.
void Runtime::Enable(Component& c) {
    if (c.enabledCalled) return;
    c.enabledCalled = true;
    if (dynamic_cast<Transform*>(&c)) return;
    if (c.updateSlot < 0) {
        c.updateSlot = static_cast<int>(updateList.size());
        updateList.push_back(&c);
        updateListDirty = true;
    }
    QueueStart(c);
    Call(
        c, [&c] { c.OnEnable(); }, "OnEnable");
}

// Nulls the entry instead of erasing it, because erasing would shift the slots that a running
// RunUpdates still reads. If the slot does not hold this component, the whole list is searched for
// it.
void Runtime::Unlist(Component& c) {
    if (c.updateSlot >= 0 && static_cast<size_t>(c.updateSlot) < updateList.size() &&
        updateList[static_cast<size_t>(c.updateSlot)] == &c) {
        updateList[static_cast<size_t>(c.updateSlot)] = nullptr;
    } else if (c.updateSlot >= 0) {
        std::replace(updateList.begin(), updateList.end(), &c, static_cast<Component*>(nullptr));
    }
    c.updateSlot = -1;
    updateListDirty = true;
}

// Clears the flag and the update entry before OnDisable, so a nested call returns at once. It does
// not stop the component's routines; Deactivate and the destroy paths do that themselves.
void Runtime::Disable(Component& c) {
    if (!c.enabledCalled) return;
    c.enabledCalled = false;
    Unlist(c);
    if (dynamic_cast<Transform*>(&c)) return;
    Call(
        c, [&c] { c.OnDisable(); }, "OnDisable");
}

// Awake runs once in a component's life, when its object is first active, even if the component
// itself is disabled. The sequence is assigned before the hook, so components made inside Awake
// sort after this one.
void Runtime::AwakeAndEnable(Component& c) {
    if (c.destroyQueued) return;
    if (!c.awoken) {
        c.awoken = true;
        c.sequence = nextSequence++;
        Call(
            c, [&c] { c.Awake(); }, "Awake");
    }
    // Checked after Awake because that hook may have disabled the component, queued its
    // destruction or deactivated the object.
    if (c.isEnabled && !c.destroyQueued && c.owner->activeInHierarchy()) Enable(c);
}

// On an inactive object nothing happens yet; Activate picks the component up later.
void Runtime::OnComponentAttached(Component& component) {
    if (component.owner->activeInHierarchy()) AwakeAndEnable(component);
}

// Lists the object and its active descendants, parents first. The top object's own flag is not
// tested, which Deactivate needs because that flag is already false by then. An inactive child
// hides its whole subtree.
static void ActiveSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform().Children())
        if (child->gameObject().activeSelf()) ActiveSubtree(child->gameObject(), out);
}

void Runtime::Activate(GameObject& object) {
    std::vector<GameObject*> objects;
    ActiveSubtree(object, objects);
    std::vector<Ref<Component>> components;
    for (GameObject* o : objects)
        for (const auto& c : o->components) components.emplace_back(c.get());
    // The hooks may destroy components or deactivate objects further down the list, so the ref and
    // the object's state are tested again for each one.
    for (const auto& ref : components)
        if (Component* c = ref.get(); c && c->owner->activeInHierarchy()) AwakeAndEnable(*c);
}

void Runtime::Deactivate(GameObject& object) {
    // The object itself, whatever its own flag now says, and the subtree that was active with it.
    std::vector<GameObject*> objects;
    ActiveSubtree(object, objects);
    std::vector<Ref<Component>> components;
    for (GameObject* o : objects)
        for (const auto& c : o->components) components.emplace_back(c.get());
    for (const auto& ref : components) {
        Component* c = ref.get();
        if (!c) continue;
        // Routines are stopped for disabled components too, since a routine can outlast the
        // disabling of its component.
        scheduler->StopAll(*c);
        if (c->enabledCalled) Disable(*c);
    }
}

void Runtime::SetObjectActive(GameObject& object, bool value) {
    if (object.activeFlag == value) return;
    // Read before the flag changes, so RefreshActivation can compare old and new. Under an
    // inactive parent both are false and no hook runs.
    const bool was = object.activeInHierarchy();
    object.activeFlag = value;
    GameObject::TreeChanged();
    RefreshActivation(object, was);
}

void Runtime::RefreshActivation(GameObject& object, bool wasActiveInHierarchy) {
    // An object still being built gets no hooks from flag changes; MakeLive will run them once the
    // tree is complete.
    if (!object.live) return;
    const bool now = object.activeInHierarchy();
    if (wasActiveInHierarchy && !now) Deactivate(object);
    if (!wasActiveInHierarchy && now) Activate(object);
}

// On an inactive object just the flag is stored, and Activate reads it later. Setting the same
// value twice is harmless, as Enable and Disable return early when there is nothing to change.
void Runtime::SetComponentEnabled(Component& component, bool value) {
    component.isEnabled = value;
    if (!component.owner->activeInHierarchy()) return;
    if (value)
        AwakeAndEnable(component);
    else
        Disable(component);
}

// ---- objects

GameObject& Runtime::CreateObject(std::string name, Transform* parent) {
    GameObject& object = active->NewObject(std::move(name));
    // The transform must be attached before anything else, as parenting and activation go through
    // it.
    object.Attach(std::make_unique<Transform>());
    if (parent) object.transform().SetParent(parent, false);
    object.live = true;
    GameObject::TreeChanged();
    AwakeAndEnable(object.transform());
    return object;
}

void Runtime::MakeLive(std::vector<GameObject*> roots) {
    std::vector<GameObject*> all;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        all.push_back(&o);
        for (Transform* child : o.transform().Children()) collect(child->gameObject());
    };
    for (GameObject* root : roots) collect(*root);
    // The whole tree is marked live before the first hook, so an Awake that searches for objects
    // can already find its siblings. Inactive objects are marked as well, though their hooks wait
    // for Activate.
    for (GameObject* o : all) o->live = true;
    GameObject::TreeChanged();

    // Creation runs in execution order across the whole tree, then in tree order.
    std::vector<Component*> components;
    for (GameObject* o : all)
        if (o->activeInHierarchy())
            for (const auto& c : o->components) components.push_back(c.get());
    std::stable_sort(components.begin(), components.end(),
                     [](const Component* a, const Component* b) {
                         return a->Type().executionOrder < b->Type().executionOrder;
                     });
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    // Awake and OnEnable run back to back for one component before the next one's turn. A
    // component of order -10 on a leaf therefore gets both before one of order 0 on the root gets
    // its Awake.
    for (const auto& ref : refs)
        if (Component* c = ref.get(); c && c->owner->activeInHierarchy()) AwakeAndEnable(*c);
}

namespace {

class MapRemap : public RefRemap {
public:
    std::unordered_map<const Object*, Object*> map;
    // References to something inside the cloned tree lead to its copy; anything outside, such as a
    // shared target, stays as it was.
    Object* Map(Object* original) const override {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }
};

}  // namespace

GameObject& Runtime::Instantiate(const GameObject& original, Transform* parent) {
    // The clone joins the parent's scene, so a child of a persistent object is persistent too.
    // Without a parent it goes to the active scene.
    Scene& scene = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *active;
    MapRemap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;

    std::function<GameObject&(const GameObject&, Transform*)> clone =
        [&](const GameObject& source, Transform* under) -> GameObject& {
        GameObject& copy = scene.NewObject(source.name);
        copy.tag = source.tag;
        copy.layer = source.layer;
        copy.activeFlag = source.activeFlag;
        copy.Attach(std::make_unique<Transform>());
        remap.map[&source] = &copy;
        remap.map[&source.transform()] = &copy.transform();
        if (under) copy.transform().SetParent(under, false);
        copy.transform().SetLocalPosition(source.transform().localPosition());
        copy.transform().SetLocalRotation(source.transform().localRotation());
        copy.transform().SetLocalScale(source.transform().localScale());
        for (const auto& c : source.components) {
            // The copy already has its transform, and a component waiting for destruction is left
            // behind.
            if (c.get() == &source.transform() || c->destroyQueued) continue;
            if (!c->Type().createComponent) continue;
            Component& made = copy.Attach(c->Type().createComponent());
            made.isEnabled = c->isEnabled;
            remap.map[c.get()] = &made;
            pairs.emplace_back(c.get(), &made);
        }
        for (Transform* child : source.transform().Children())
            clone(child->gameObject(), &copy.transform());
        return copy;
    };

    GameObject& root = clone(original, parent);
    root.name = original.name + "(Clone)";
    // The local pose copied above was relative to the original's parent. Without a parent it would
    // be read as a world pose, so the world pose is set instead: local x 1 under an unrotated,
    // unscaled parent at x 10 becomes 11.
    if (!parent) {
        root.transform().SetPosition(original.transform().position());
        root.transform().SetRotation(original.transform().rotation());
    }
    // Fields are copied after the whole tree exists, because a field may refer to an object cloned
    // later. The walk up the base types includes inherited fields.
    for (auto& [source, target] : pairs)
        for (const TypeInfo* t = &source->Type(); t; t = t->base)
            for (const FieldInfo& field : t->fields)
                field.copy(static_cast<const Component*>(source), static_cast<Component*>(target),
                           remap);
    MakeLive({&root});
    return root;
}

// Content errors are logged and give null, so callers must test the result.
GameObject* Runtime::InstantiateTemplate(std::string_view templatePath, Transform* parent) {
    std::shared_ptr<Template> asset;
    try {
        asset = assets().Load<Template>(templatePath);
    } catch (const ContentError& e) {
        Log::Error(e.what());
        return nullptr;
    }
    return Instantiate(*asset, parent);
}

GameObject* Runtime::Instantiate(const Template& asset, Transform* parent) {
    return InstantiatePlaced(asset, parent, nullptr);
}

GameObject* Runtime::Instantiate(const Template& asset, const glm::vec3& position,
                                 const glm::quat& rotation, Transform* parent) {
    const std::pair<glm::vec3, glm::quat> pose{position, rotation};
    return InstantiatePlaced(asset, parent, &pose);
}

// Shared by both template overloads. A null pose keeps the placement written in the template.
GameObject* Runtime::InstantiatePlaced(const Template& asset, Transform* parent,
                                       const std::pair<glm::vec3, glm::quat>* pose) {
    Scene& scene = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *active;
    SceneBuilder builder(scene, asset.path);
    std::vector<GameObject*> built;
    try {
        built = builder.BuildObjects(nlohmann::json::array({asset.root.Json()}), parent);
        builder.Finish();
    } catch (const std::exception& e) {
        Log::Error(std::string("Template not instantiated: ") + e.what());
        // Nothing of it ever lived, so no hook runs as the half-built objects go.
        std::vector<GameObject*> made;
        // Created() gives refs to what the builder had made before it failed, so parts already
        // attached to the scene are removed again.
        for (const Ref<GameObject>& each : builder.Created())
            if (GameObject* o = each.get()) made.push_back(o);
        DestroyNow(made);
        return nullptr;
    }
    // Placed before MakeLive so that Awake and OnEnable already see the final position.
    if (pose && !built.empty())
        built.front()->transform().SetPositionAndRotation(pose->first, pose->second);
    MakeLive(built);
    return built.empty() ? nullptr : built.front();
}

// A delay is counted in game time and checked at the end of each Step: 2 seconds asked for at time
// 10 takes effect in the first frame whose time reaches 12. Without a delay the object is marked
// now and freed by FlushDestroyed; repeated calls add nothing.
void Runtime::Destroy(GameObject& object, float delaySeconds) {
    if (delaySeconds > 0) {
        delayedDestroys.push_back({Ref<GameObject>(&object), timeState.time + delaySeconds});
        return;
    }
    if (object.destroyQueued) return;
    object.destroyQueued = true;
    GameObject::TreeChanged();
    destroyQueue.push_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (&component == &component.gameObject().transform()) {
        Log::Error("Destroying the transform of \"" + component.gameObject().Path() +
                   "\" is not allowed; destroy the object instead");
        return;
    }
    if (component.destroyQueued) return;
    component.destroyQueued = true;
    // Outdates the cached lookups, so ComponentsOfType leaves the component out from now on
    // although it still exists.
    GameObject::TreeChanged();
    componentDestroyQueue.push_back(&component);
}

// The object is freed before this returns, not at the end of the frame, so the caller's reference
// must not be used afterwards.
void Runtime::DestroyImmediate(GameObject& object) {
    DestroyNow(object);
}

void Runtime::DestroyNow(GameObject& object) {
    GameObject* const one = &object;
    DestroyNow(std::span<GameObject* const>(&one, 1));
}

void Runtime::DestroyNow(std::span<GameObject* const> objects) {
    // Hooks run object by object as the list gives them (each subtree parents first); the lists
    // that hold the objects are then edited in one pass each, so tearing down a scene of many
    // roots stays linear in its size.
    std::vector<Ref<GameObject>> all;
    std::unordered_set<const GameObject*> seen;
    std::unordered_set<const Component*> dying;
    std::vector<Ref<GameObject>> given(objects.begin(), objects.end());
    for (const Ref<GameObject>& top : given) {
        // Skips an entry that an earlier hook destroyed or that was already handled as part of
        // another entry's subtree.
        if (!top || seen.count(top.get())) continue;
        const size_t first = all.size();
        std::vector<GameObject*> stack{top.get()};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!seen.insert(o).second) continue;
            all.emplace_back(o);
            // The mark and the new tree version together keep these objects out of any lookup made
            // by the hooks below.
            o->destroyQueued = true;
            GameObject::TreeChanged();
            const auto& children = o->transform().Children();
            // Pushed in reverse so that the first child is popped first: for A with children B and
            // C the order is A, B, C.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.push_back(&(*child)->gameObject());
        }
        std::vector<Ref<Component>> components;
        for (size_t i = first; i < all.size(); ++i)
            if (GameObject* o = all[i].get())
                for (const auto& c : o->components) components.emplace_back(c.get());
        // The whole subtree is disabled before the first OnDestroy, so an OnDestroy does not meet
        // a component of the same tree that is still updating.
        for (const auto& ref : components)
            if (Component* c = ref.get()) {
                scheduler->StopAll(*c);
                if (c->enabledCalled) Disable(*c);
            }
        for (const auto& ref : components)
            if (Component* c = ref.get(); c && c->awoken) {
                // Cleared before the hook, so a nested destroy of the same object cannot run
                // OnDestroy twice. Components that never had their Awake get no OnDestroy.
                c->awoken = false;
                if (!dynamic_cast<Transform*>(c))
                    Call(
                        *c, [c] { c->OnDestroy(); }, "OnDestroy");
            }
        for (const auto& ref : components)
            if (Component* c = ref.get()) {
                Unlist(*c);
                dying.insert(c);
            }
    }
    // The queue holds raw pointers, so its entries must go before the components are freed.
    if (!pendingStarts.empty())
        std::erase_if(pendingStarts, [&dying](Component* c) { return dying.count(c) != 0; });

    // A hook may already have destroyed some of them.
    std::unordered_set<const GameObject*> dead;
    std::unordered_set<Transform*> parents;
    std::unordered_set<Scene*> scenes;
    for (const auto& ref : all)
        if (GameObject* o = ref.get()) dead.insert(o);
    for (const GameObject* o : dead) {
        Transform* parent = o->transform().parent();
        // A parent that dies as well needs no edit; only surviving parents must forget their
        // children.
        if (parent && !dead.count(&parent->gameObject())) parents.insert(parent);
        if (o->scene()) scenes.insert(o->scene());
    }
    for (Transform* parent : parents)
        std::erase_if(parent->children,
                      [&dead](Transform* child) { return dead.count(&child->gameObject()) != 0; });
    for (Scene* scene : scenes) {
        std::erase_if(scene->roots, [&dead](GameObject* root) { return dead.count(root) != 0; });
        // Take ownership out first: destructors must not run while the list is being edited.
        std::vector<std::unique_ptr<GameObject>> doomed;
        for (auto& owned : scene->objects)
            if (dead.count(owned.get())) doomed.push_back(std::move(owned));
        // Moving the owners out left null entries behind, which are dropped before the destructors
        // run on the next line.
        std::erase(scene->objects, nullptr);
        doomed.clear();
    }
}

void Runtime::FlushDestroyed() {
    // The hooks may queue further destroys, so this repeats until both queues stay empty. Moving
    // each queue out first lets them append to it.
    while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        auto components = std::move(componentDestroyQueue);
        componentDestroyQueue.clear();
        for (Component* c : components) {
            GameObject& owner = *c->owner;
            if (owner.destroyQueued) continue;  // goes with its object
            scheduler->StopAll(*c);
            if (c->enabledCalled) Disable(*c);
            if (c->awoken)
                Call(
                    *c, [c] { c->OnDestroy(); }, "OnDestroy");
            Unlist(*c);
            std::erase(pendingStarts, c);
            auto it = std::find_if(owner.components.begin(), owner.components.end(),
                                   [c](const auto& owned) { return owned.get() == c; });
            if (it != owner.components.end()) {
                // Taken out of the list before it is destroyed, so the destructor runs when the
                // owner's list no longer contains the component.
                auto doomed = std::move(*it);
                owner.components.erase(it);
                GameObject::TreeChanged();
            }
        }
        auto objects = std::move(destroyQueue);
        destroyQueue.clear();
        DestroyNow(objects);
    }
}

// Answers from a cache that holds one list per type and includeInactive pair and is dropped when
// the tree version changes. The list belongs to the cache, so a caller that changes the tree while
// using it should copy it first. Disabled components are included; includeInactive concerns
// objects.
const std::vector<Component*>& Runtime::ComponentsOfType(const TypeInfo& type,
                                                         bool includeInactive) {
    if (lookupsVersion != GameObject::TreeVersion()) {
        lookups.clear();
        lookupsVersion = GameObject::TreeVersion();
    }
    for (const TypeLookup& lookup : lookups)
        if (lookup.type == &type && lookup.includeInactive == includeInactive) return lookup.found;
    TypeLookup& lookup = lookups.emplace_back(TypeLookup{&type, includeInactive, {}});
    ForEachObject(
        [&](GameObject& object) {
            for (const auto& c : object.Components())
                if (!c->destroyQueued && c->Type().IsA(type)) lookup.found.push_back(c.get());
        },
        includeInactive);
    return lookup.found;
}

void Runtime::ForEachObject(const std::function<void(GameObject&)>& visit, bool includeInactive) {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!o.live || o.destroyQueued) return;
        // Testing the object's own flag is enough, because the walk starts at the roots and stops
        // at an inactive parent.
        if (!includeInactive && !o.activeSelf()) return;
        visit(o);
        for (Transform* child : o.transform().Children()) walk(child->gameObject());
    };
    for (Scene* scene : {active.get(), persistent.get()}) {
        // A copy, so the visitor may add or remove root objects.
        const auto roots = scene->Roots();
        for (GameObject* root : roots) walk(*root);
    }
}

// Calls the named method on each component that has it; the others are passed over silently.
// Disabled components receive it too, but an inactive object receives nothing.
void Runtime::SendMessage(const GameObject& object, std::string_view method,
                          const Value& argument) {
    if (!object.activeInHierarchy()) return;
    // Refs, because a called method may destroy components that are still waiting for their turn.
    std::vector<Ref<Component>> components;
    for (const auto& c : object.components) components.emplace_back(c.get());
    for (const auto& ref : components) {
        Component* c = ref.get();
        if (!c || c->destroyQueued) continue;
        const MethodInfo* m = c->Type().FindMethod(method);
        if (!m) continue;
        if (m->takesArgument && !HasValue(argument)) {
            Log::Error("Failed to call function " + std::string(method) + " of class " +
                       c->Type().name + " on \"" + object.Path() + "\": it needs an argument");
            continue;
        }
        Call(
            *c, [&] { m->invoke(static_cast<Component*>(c), argument); }, m->name.c_str());
    }
}

// An argument stored with the call wins over the one the event was raised with. A target that has
// been destroyed is ignored.
void InvokePersistentCall(const PersistentCall& call, const Value& eventArgument) {
    GameObject* target = call.target.get();
    if (!target) return;
    target->SendMessage(call.method, HasValue(call.argument) ? call.argument : eventArgument);
}

// ---- scenes

int Runtime::BuildIndexOf(std::string_view sceneName) const {
    for (size_t i = 0; i < buildList.size(); ++i)
        if (buildList[i] == sceneName) return static_cast<int>(i);
    return -1;
}

// Builds without running hooks or touching the active scene, so a failure leaves the game as it
// was. The reason is logged, and copied to error if the caller passed one.
std::unique_ptr<Scene> Runtime::BuildScene(const std::string& sceneName, const std::string& file,
                                           const std::string& text, std::string* error) {
    auto scene = std::make_unique<Scene>();
    scene->name = sceneName;
    scene->buildIndex = BuildIndexOf(sceneName);
    try {
        SceneBuilder::BuildScene(*scene, file, text);
    } catch (const ContentError& e) {
        const std::string line = SceneNotLoaded(sceneName, e.what());
        if (error) *error = line;
        // Returns null after logging.
        return nullptr;
    } catch (const std::exception& e) {
        // The file name is added here so that a general exception's message says where it came
        // from.
        const std::string line = SceneNotLoaded(sceneName, file + ": " + e.what());
        if (error) *error = line;
        return nullptr;
    }
    return scene;
}

std::unique_ptr<Scene> Runtime::BuildSceneFromFile(const std::string& sceneName) {
    const std::string path = SceneFile(sceneName);
    std::string text;
    try {
        text = ReadContentFile(opts.contentRoot / path, path);
    } catch (const ContentError& e) {
        SceneNotLoaded(sceneName, e.what());
        return nullptr;
    }
    return BuildScene(sceneName, path, text);
}

// Services made earlier under their listed type are kept, so this can run at every scene switch.
void Runtime::MakeListedServices() {
    for (const ServiceTypes::Entry& entry : ServiceTypes::Instance().All())
        if (!serviceIndex.count(entry.type)) MakeListedService(entry.type);
}

Service* Runtime::MakeListedService(std::type_index type) {
    const ServiceTypes::Entry* entry = ServiceTypes::Instance().Find(type);
    if (!entry) return nullptr;
    std::unique_ptr<Service> service = entry->make();
    Service* made = service.get();
    AddService(entry->type, std::move(service));
    // Makes the service reachable under the second type its entry names as well.
    serviceIndex[entry->as] = made;
    return made;
}

// Replaces the active scene, leaving the persistent one alone. Services hear of the unloading
// while the old objects still exist, and of the new scene after its Awake and OnEnable hooks but
// before its Starts, which wait for the next Step.
bool Runtime::ActivateLoadedScene(std::unique_ptr<Scene> scene) {
    // Before any Awake: a scene reaches physics, navigation or audio from its first hook even
    // when none of its own components made the service.
    MakeListedServices();
    for (Service* s : SortedServices()) s->OnSceneUnloading(*active);
    const auto roots = active->Roots();
    DestroyNow(roots);
    delayedDestroys.clear();
    // Must precede MakeLive, because objects created by the new scene's hooks go into whatever
    // scene is active.
    active = std::move(scene);
    GameObject::TreeChanged();
    MakeLive(active->Roots());
    for (Service* s : SortedServices()) s->OnSceneLoaded(*active);
    return true;
}

// The file is read and built before the old scene is touched, so on failure the current scene
// simply goes on.
bool Runtime::LoadSceneNow(std::string_view sceneName) {
    auto scene = BuildSceneFromFile(std::string(sceneName));
    if (!scene) return false;
    return ActivateLoadedScene(std::move(scene));
}

// The scene name also serves as the file name in error messages, as there is no file. The switch
// happens within the call.
bool Runtime::LoadSceneFromText(std::string_view sceneName, std::string_view jsonText) {
    auto scene = BuildScene(std::string(sceneName), std::string(sceneName), std::string(jsonText));
    if (!scene) return false;
    return ActivateLoadedScene(std::move(scene));
}

// Only notes the request; the switch comes at the end of Step, when no update hook is running. One
// request is held, so a later call in the same frame replaces an earlier one.
void Runtime::LoadScene(std::string_view sceneName) {
    pendingSwitch = PendingSwitch{std::string(sceneName), nullptr};
}

void Runtime::LoadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildList.size()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " is not in the build list");
        return;
    }
    LoadScene(buildList[static_cast<size_t>(buildIndex)]);
}

// A failed operation also counts as done, so code waiting for done does not hang but must then
// check for failure.
void AsyncOperation::Fail(std::string why) {
    errorText = std::move(why);
    hasFailed = true;
    done = true;
}

// Reads nothing yet; AdvanceLoads does the work. The operation is shared, so the caller can still
// query it after the load is removed.
std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(std::string_view sceneName) {
    auto load = std::make_unique<SceneLoad>();
    load->sceneName = std::string(sceneName);
    load->operation = std::make_shared<AsyncOperation>();
    auto op = load->operation;
    loads.push_back(std::move(load));
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildList.size()) {
        // A bad index gives an operation that has already failed rather than null, so the caller
        // handles it like any other failed load.
        auto op = std::make_shared<AsyncOperation>();
        std::string why =
            "Scene with build index " + std::to_string(buildIndex) + " is not in the build list";
        Log::Error(why);
        op->Fail(std::move(why));
        return op;
    }
    return LoadSceneAsync(buildList[static_cast<size_t>(buildIndex)]);
}

// Spreads a load over frames: read in one, progress 0.3; built in the next, progress 0.9; switched
// at the end of the third at the earliest, when Step sets it to 1.
void Runtime::AdvanceLoads() {
    using Stage = SceneLoad::Stage;
    for (auto& load : loads) {
        AsyncOperation& op = *load->operation;
        if (op.done) continue;
        const std::string path = SceneFile(load->sceneName);
        switch (load->stage) {
            case Stage::Read:
                try {
                    load->text = ReadContentFile(opts.contentRoot / path, path);
                    op.progressValue = 0.3f;
                    load->stage = Stage::Build;
                } catch (const ContentError& e) {
                    op.Fail(SceneNotLoaded(load->sceneName, e.what()));
                }
                break;
            case Stage::Build: {
                std::string why;
                load->scene = BuildScene(load->sceneName, path, load->text, &why);
                if (!load->scene) {
                    op.Fail(std::move(why));
                    break;
                }
                op.progressValue = 0.9f;
                load->stage = Stage::WaitForActivation;
                break;
            }
            case Stage::WaitForActivation:
                // If another switch is already pending, the load stays in this stage and tries
                // again next frame.
                if (op.allowSceneActivation && !pendingSwitch) {
                    pendingSwitch = PendingSwitch{load->sceneName, load->operation};
                    load->stage = Stage::Switching;
                }
                break;
            case Stage::Switching:
                break;
        }
    }
    // Drops the loads that failed above; their callers still hold the operation with its error.
    std::erase_if(loads, [](const auto& l) { return l->operation->done; });
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects (\"" + object.Path() + "\")");
        return;
    }
    if (object.scene() == persistent.get()) return;
    // Scene switches destroy the active scene's roots, so moving the object to the persistent
    // scene is what keeps it and its children alive.
    if (object.scene()) object.scene()->MoveRootTo(object, *persistent);
}

}  // namespace engine
