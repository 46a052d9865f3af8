#include "engine/testing/Testing.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"

namespace engine::testing {

InputFrame ScriptedInput::Poll() {
    InputFrame out = frame;
    // What was reported once moves on: taps are released, events consumed, touches settle.
    for (KeyCode key : releaseAfterNext) frame.held[Index(key)] = false;
    releaseAfterNext.clear();
    frame.pointerEvents.clear();
    frame.scrollDelta = 0;
    for (int id : endedFingers)
        std::erase_if(frame.touches, [id](const Touch& t) { return t.fingerId == id; });
    endedFingers.clear();
    for (Touch& t : frame.touches) {
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)
            t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    return out;
}

void ScriptedInput::Tap(KeyCode key) {
    frame.held[Index(key)] = true;
    releaseAfterNext.push_back(key);
}

void ScriptedInput::PointerDown(int id, glm::vec2 position) {
    frame.pointerEvents.push_back({id, PointerAction::Down, position});
    if (id == -1) frame.mousePosition = position;
}
void ScriptedInput::PointerMove(int id, glm::vec2 position) {
    frame.pointerEvents.push_back({id, PointerAction::Move, position});
    if (id == -1) frame.mousePosition = position;
}
void ScriptedInput::PointerUp(int id, glm::vec2 position) {
    frame.pointerEvents.push_back({id, PointerAction::Up, position});
    if (id == -1) frame.mousePosition = position;
}

void ScriptedInput::TouchBegin(int fingerId, glm::vec2 position) {
    frame.touches.push_back({fingerId, position, glm::vec2(0.0f), TouchPhase::Began});
    PointerDown(fingerId, position);
}

void ScriptedInput::TouchMove(int fingerId, glm::vec2 position) {
    for (Touch& t : frame.touches)
        if (t.fingerId == fingerId) {
            t.deltaPosition = position - t.position;
            t.position = position;
            t.phase = TouchPhase::Moved;
        }
    PointerMove(fingerId, position);
}

void ScriptedInput::TouchEnd(int fingerId) {
    for (Touch& t : frame.touches)
        if (t.fingerId == fingerId) {
            t.phase = TouchPhase::Ended;
            t.deltaPosition = glm::vec2(0.0f);
            PointerUp(fingerId, t.position);
        }
    endedFingers.push_back(fingerId);
}

std::filesystem::path World::SourceRoot() {
    if (const char* root = std::getenv("FACILITY_SOURCE_DIR"); root && *root) return root;
    return FACILITY_SOURCE_DIR_DEFAULT;
}

std::filesystem::path World::DefaultContent() {
    return SourceRoot() / "content";
}

static std::filesystem::path MakeScratch() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto folder = base / ("facility-test-" + std::to_string(seed()));
        if (std::filesystem::create_directory(folder)) return folder;
    }
    throw std::runtime_error("cannot create a scratch folder in " + base.string());
}

World::World(std::filesystem::path contentRoot, bool echoLog)
    : scratchFolder(MakeScratch()), capture(echoLog) {
    Application::SetDataDirectory(scratchFolder / "data");
    PlayerPrefs::UseFile(scratchFolder / "config" / "prefs.json");
    rt = std::make_unique<Runtime>(RuntimeOptions{std::move(contentRoot)});
    rt->SetInputSource(&scripted);
}

World::~World() {
    rt.reset();
    Application::SetDataDirectory({});
    Application::SetLanguageOverride(std::nullopt);
    std::error_code error;
    std::filesystem::remove_all(scratchFolder, error);
}

bool World::LoadScene(std::string_view json, std::string_view name) {
    return rt->LoadSceneFromText(name, json);
}

void World::Step(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) rt->Step(frameTime);
}

void World::StepSeconds(float seconds, float frameTime) {
    const int frames = static_cast<int>(std::ceil(seconds / frameTime - 1e-4f));
    Step(std::max(frames, 0), frameTime);
}

static GameObject* FindPath(Runtime& rt, std::string_view path, bool includeInactive) {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Scene* scene : {&rt.activeScene(), &rt.persistentScene()})
        for (GameObject* root : scene->Roots()) {
            if (root->name != first) continue;
            GameObject* found = root;
            if (slash != std::string_view::npos) {
                Transform* t = root->transform().Find(path.substr(slash + 1));
                found = t ? &t->gameObject() : nullptr;
            }
            if (found && (includeInactive || found->activeInHierarchy())) return found;
        }
    return nullptr;
}

GameObject* World::Find(std::string_view path) {
    return FindPath(*rt, path, false);
}
GameObject* World::FindIncludingInactive(std::string_view path) {
    return FindPath(*rt, path, true);
}

}  // namespace engine::testing
