#pragma once

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/InputState.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Service.h"

namespace engine {

class AssetDatabase;

class MainThreadQueue;
class RoutineScheduler;
class SceneLoad;
struct Template;

// A scene being loaded in the background; poll it each frame.
class AsyncOperation {
public:
    // 0..0.9 while loading; 0.9 until the switch; 1 once the new scene is active.
    float progress() const { return progressValue; }
    bool isDone() const { return done; }
    // When false the load stops at 0.9 and waits.
    bool allowSceneActivation = true;
    // The load failed (the error is in the log); the previous scene stays.
    bool failed() const { return hasFailed; }
    // Why it failed, as logged: the scene, its file and the reason.
    const std::string& error() const { return errorText; }

private:
    friend class Runtime;
    void Fail(std::string why);

    float progressValue = 0;
    bool done = false;
    bool hasFailed = false;
    std::string errorText;
};

struct TimeState {
    float deltaTime = 0;          // scaled frame time (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;  // real frame time
    double time = 0;              // game time
    double fixedTime = 0;
    double realtimeSinceStartup = 0;
    double unscaledTime = 0;
    uint64_t frameCount = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
};

// Where the runtime finds content and keeps the player's files.
struct RuntimeOptions {
    std::filesystem::path contentRoot;  // holds build.json, scenes/, templates/, …
    std::vector<std::string> switches;  // debugging switches from the command line ("debug-ai")
    // The program's name, as the player's folders and files carry it: its saves' and
    // preferences' folders (see Application) and its screenshots.
    std::string name = "unnamed";
};

// The one running game: scenes, the frame loop, time, input, routines and services.
//
// Each Step(frameTime) runs these phases in this order (services in ServiceOrder within each):
//   1. time: the frame's scaled and real time advance
//   2. input: the snapshot of keys, axes and pointers for the whole frame
//   3. UI pointer phase: services' OnFrameStart (the event system hands pointer presses, drags,
//      releases and the selected widget's keys to the widgets)
//   4. main-thread work: what other threads handed over (MainThreadQueue), in order
//   5. background loads: each pending load advances one stage (read, build, wait for
//      activation)
//   6. fixed steps of 0.02 s as the scaled time owes, each: FixedUpdate; services' fixed step
//      (physics and its trigger and collision callbacks); routines waiting for a fixed step
//   7. Start of components enabled since the last frame
//   8. Update
//   9. routines waiting for the next frame or for a time
//  10. services' update (navigation agents, animators and their events)
//  11. LateUpdate
//  12. services' late update
//  13. services' drawing
//  14. routines waiting for the end of the frame
//  15. destruction: delayed destroys now due, then everything destroyed during the frame
//  16. a requested scene switch (direct, or a background load allowed to activate)
// Every call into component code in these phases goes through Guard (Guard.h).
class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The running instance (there is exactly one while the game or a test runs).
    static Runtime& Current();
    static bool Exists();

    void Step(float unscaledFrameTime);

    TimeState& time() { return timeState; }
    InputState& input() { return inputState; }
    RoutineScheduler& routines() { return *scheduler; }
    // The content's assets, loaded once each while this runtime lives.
    AssetDatabase& assets() { return *assetDatabase; }
    // Where other threads hand work to the main thread; held by pointer so that a worker
    // outliving the runtime can still post (the work is then dropped).
    const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return mainThreadWork; }
    const RuntimeOptions& options() const { return opts; }
    bool HasSwitch(std::string_view name) const {
        return std::find(opts.switches.begin(), opts.switches.end(), name) != opts.switches.end();
    }

    // Services: created on first request, stepped every frame from then on. A service the
    // libraries list (ServiceTypes) is made from its entry, so asking for the interface it is
    // listed as makes it; an interface nothing is listed as throws std::logic_error.
    template <typename T>
    T& GetService() {
        static_assert(std::is_base_of_v<Service, T>);
        auto it = serviceIndex.find(typeid(T));
        if (it != serviceIndex.end()) return static_cast<T&>(*it->second);
        if (Service* listed = MakeListedService(typeid(T))) return static_cast<T&>(*listed);
        if constexpr (std::is_abstract_v<T>) {
            throw std::logic_error(std::string("no service is listed as ") + typeid(T).name());
        } else {
            auto service = std::make_unique<T>();
            T& ref = *service;
            AddService(typeid(T), std::move(service));
            return ref;
        }
    }
    template <typename T>
    T* FindService() {
        auto it = serviceIndex.find(typeid(T));
        return it == serviceIndex.end() ? nullptr : static_cast<T*>(it->second);
    }
    void AddService(std::type_index type, std::unique_ptr<Service> service);

    // Scenes.
    Scene& activeScene() { return *active; }
    Scene& persistentScene() { return *persistent; }
    const std::vector<std::string>& BuildList() const { return buildList; }
    int BuildIndexOf(std::string_view sceneName) const;
    // Loads and activates at once (the first scene, tests). False on error, logged; the
    // previous scene stays.
    bool LoadSceneNow(std::string_view sceneName);
    // Switches at the end of the current frame.
    void LoadScene(std::string_view sceneName);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view sceneName);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Builds a scene from JSON text (tests); false on error, logged.
    bool LoadSceneFromText(std::string_view sceneName, std::string_view jsonText);
    void DontDestroyOnLoad(GameObject& object);

    // Objects.
    GameObject& CreateObject(std::string name, Transform* parent);
    // A copy of `original` (with its components' fields, references inside it pointing at the
    // copy), under `parent` or at the root.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    // An instance of a template file ("templates/Bullet.json"); nullptr and an error on failure.
    GameObject* InstantiateTemplate(std::string_view templatePath, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& asset, Transform* parent = nullptr);
    // The same, placed at a world position and rotation before any of its components is
    // created, so their creation sees the final pose.
    GameObject* Instantiate(const Template& asset, const glm::vec3& position,
                            const glm::quat& rotation, Transform* parent = nullptr);
    void Destroy(GameObject& object, float delaySeconds = 0);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);

    // Every live object of the active scene and the persistent one, in tree order.
    void ForEachObject(const std::function<void(GameObject&)>& visit, bool includeInactive);
    // Every live component of the class in tree order (as ForEachObject meets them), kept
    // until the tree changes (GameObject::TreeVersion); valid until then.
    const std::vector<Component*>& ComponentsOfType(const TypeInfo& type, bool includeInactive);

    // Each frame's input comes from here (a device or a test); none gives an idle frame.
    void SetInputSource(InputSource* source) { inputSource = source; }

    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    // Called by GameObject and Component; not for game code.
    void OnComponentAttached(Component& component);
    void SetObjectActive(GameObject& object, bool value);
    // Runs the (de)activation hooks of a subtree whose active-in-hierarchy state may have changed.
    void RefreshActivation(GameObject& object, bool wasActiveInHierarchy);
    void SetComponentEnabled(Component& component, bool value);
    void SendMessage(const GameObject& object, std::string_view method, const Value& argument);

private:
    friend class SceneLoad;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double when;
    };
    struct PendingSwitch {
        std::string sceneName;
        std::shared_ptr<AsyncOperation> operation;
    };

    void RunFixedStep();
    void RunStarts();
    void RunUpdates(void (Component::*hook)());
    void Activate(GameObject& object);    // object became active in the hierarchy
    void Deactivate(GameObject& object);  // object stopped being active in the hierarchy
    void Enable(Component& component);
    void Disable(Component& component);
    void AwakeAndEnable(Component& component);
    void Unlist(Component& component);
    void QueueStart(Component& component);
    void FlushDestroyed();
    void DestroyNow(GameObject& object);
    // Tears the objects down together with everything below them, in time linear in their
    // number.
    void DestroyNow(std::span<GameObject* const> objects);
    GameObject* InstantiatePlaced(const Template& asset, Transform* parent,
                                  const std::pair<glm::vec3, glm::quat>* pose);
    void MakeLive(std::vector<GameObject*> roots);
    bool ActivateLoadedScene(std::unique_ptr<Scene> scene);
    // Makes each service the libraries list (ServiceTypes) that this runtime has not made yet.
    void MakeListedServices();
    // Makes the listed service found by `type` (its class or its interface) and files it
    // under both; nullptr when none is listed so.
    Service* MakeListedService(std::type_index type);
    void AdvanceLoads();
    std::unique_ptr<Scene> BuildSceneFromFile(const std::string& sceneName);
    // The one place a scene is built from its text (direct, background and reloaded loads);
    // nullptr and the error logged with the scene's name and file when it fails (and kept in
    // `error` when given).
    std::unique_ptr<Scene> BuildScene(const std::string& sceneName, const std::string& file,
                                      const std::string& text, std::string* error = nullptr);
    std::vector<Service*> SortedServices() const;

    RuntimeOptions opts;
    std::unique_ptr<AssetDatabase> assetDatabase;
    TimeState timeState;
    InputState inputState;
    InputSource* inputSource = nullptr;
    std::unique_ptr<RoutineScheduler> scheduler;
    std::shared_ptr<MainThreadQueue> mainThreadWork;
    std::vector<std::unique_ptr<Service>> services;
    std::unordered_map<std::type_index, Service*> serviceIndex;
    std::vector<std::string> buildList;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;

    std::vector<Component*> updateList;  // sorted by (execution order, creation) when not dirty
    bool updateListDirty = false;
    // Slots of updateList whose class overrides FixedUpdate, Update, LateUpdate (FrameHook bits).
    std::array<std::vector<uint32_t>, 3> hookSlots;
    std::vector<Component*> pendingStarts;
    std::vector<GameObject*> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    std::vector<DelayedDestroy> delayedDestroys;
    std::optional<PendingSwitch> pendingSwitch;
    std::vector<std::unique_ptr<SceneLoad>> loads;
    struct TypeLookup {
        const TypeInfo* type;
        bool includeInactive;
        std::vector<Component*> found;
    };
    std::deque<TypeLookup> lookups;  // by ComponentsOfType, while the tree stays as it is
    uint64_t lookupsVersion = ~uint64_t{0};
    uint64_t nextSequence = 1;
    double fixedAccumulator = 0;
    bool quitRequested = false;
};

// Game-facing shorthands over the running instance.
class Time {
public:
    static float deltaTime() { return Runtime::Current().time().deltaTime; }
    static float unscaledDeltaTime() { return Runtime::Current().time().unscaledDeltaTime; }
    static float fixedDeltaTime() { return Runtime::Current().time().fixedDeltaTime; }
    static float time() { return static_cast<float>(Runtime::Current().time().time); }
    static float unscaledTime() {
        return static_cast<float>(Runtime::Current().time().unscaledTime);
    }
    static float realtimeSinceStartup() {
        return static_cast<float>(Runtime::Current().time().realtimeSinceStartup);
    }
    static uint64_t frameCount() { return Runtime::Current().time().frameCount; }
    static float timeScale() { return Runtime::Current().time().timeScale; }
    static void SetTimeScale(float value);
};

class SceneManager {
public:
    static void LoadScene(std::string_view name) { Runtime::Current().LoadScene(name); }
    static void LoadScene(int buildIndex) { Runtime::Current().LoadScene(buildIndex); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) {
        return Runtime::Current().LoadSceneAsync(name);
    }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) {
        return Runtime::Current().LoadSceneAsync(buildIndex);
    }
    static Scene& GetActiveScene() { return Runtime::Current().activeScene(); }
};

inline void Destroy(GameObject& object, float delaySeconds = 0) {
    Runtime::Current().Destroy(object, delaySeconds);
}
inline void Destroy(Component& component) {
    Runtime::Current().Destroy(component);
}
inline GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return Runtime::Current().Instantiate(original, parent);
}
inline void DontDestroyOnLoad(GameObject& object) {
    Runtime::Current().DontDestroyOnLoad(object);
}

// The one live component of type T (first in tree order), or nullptr.
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    if constexpr (std::is_base_of_v<Component, T>) {
        const auto& all = Runtime::Current().ComponentsOfType(T::StaticType(), includeInactive);
        return all.empty() ? nullptr : static_cast<T*>(all.front());
    } else {
        T* found = nullptr;
        Runtime::Current().ForEachObject(
            [&](GameObject& object) {
                if (!found) found = object.GetComponent<T>();
            },
            includeInactive);
        return found;
    }
}

// Every live component of type T in tree order (active objects only unless asked).
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    if constexpr (std::is_base_of_v<Component, T>) {
        const auto& all = Runtime::Current().ComponentsOfType(T::StaticType(), includeInactive);
        found.reserve(all.size());
        for (Component* c : all) found.push_back(static_cast<T*>(c));
    } else {
        Runtime::Current().ForEachObject(
            [&](GameObject& object) {
                for (T* each : object.GetComponents<T>()) found.push_back(each);
            },
            includeInactive);
    }
    return found;
}

}  // namespace engine
