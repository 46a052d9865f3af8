/*
 * Gives a test its own Runtime, with files in a scratch folder, scripted input and frames of a
 * chosen length. The constructor points the data directory and preferences into the scratch folder
 * before it builds the runtime; the destructor takes the runtime down before it resets the
 * application's settings and deletes the folder. Find searches by name, from the scenes' roots
 * downwards.
 */
#include "engine/testing/Testing.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"

namespace engine::testing {

std::filesystem::path World::SourceRoot() {
    // An empty variable counts as unset, so the built-in default applies.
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
        auto folder = base / ("engine-test-" + std::to_string(seed()));
        // False means the folder already exists, so the next attempt draws another number; no two
        // worlds get the same folder.
        if (std::filesystem::create_directory(folder)) return folder;
    }
    throw std::runtime_error("cannot create a scratch folder in " + base.string());
}

World::World(std::filesystem::path contentRoot, bool echoLog)
    : scratchFolder(MakeScratch()), capture(echoLog) {
    RegisterProgramTypes();
    Application::SetDataDirectory(scratchFolder / "data");
    PlayerPrefs::UseFile(scratchFolder / "config" / "prefs.json");
    rt = std::make_unique<Runtime>(RuntimeOptions{std::move(contentRoot), {}});
    rt->SetInputSource(&scripted);
}

World::~World() {
    rt.reset();
    Application::SetDataDirectory({});
    Application::SetLanguageOverride(std::nullopt);
    Application::SetRunInBackground(false);
    std::error_code error;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(scratchFolder, error);
}

bool World::LoadScene(std::string_view json, std::string_view name) {
    return rt->LoadSceneFromText(name, json);
}

void World::Step(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) rt->Step(frameTime);
}

void World::StepSeconds(float seconds, float frameTime) {
    // Rounds up, so 0.02 s at 1/60 s (1.2 frames) takes 2 steps. The small subtraction keeps a
    // quotient a hair above 60 from becoming 61.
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
            // A same-named root without a match does not end the search; later roots and then the
            // persistent scene are tried.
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
