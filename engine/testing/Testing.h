#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScriptedInput.h"

namespace engine::testing {

using engine::ScriptedInput;

// Makes the components of every library the program links known to content, in layer order;
// the build writes it for each test and benchmark program. Runs once, as the program starts.
void RegisterProgramTypes();

// A running runtime for one test: its own content folder, a scratch data and preferences
// folder, scripted input and a captured log.
class World {
public:
    // Content from `contentRoot`; by default the repository's content/ folder.
    explicit World(std::filesystem::path contentRoot = DefaultContent(), bool echoLog = false);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static std::filesystem::path DefaultContent();
    static std::filesystem::path SourceRoot();

    Runtime& runtime() { return *rt; }
    ScriptedInput& input() { return scripted; }
    Log::Capture& log() { return capture; }
    const std::filesystem::path& scratch() const { return scratchFolder; }

    // Builds and activates a scene from JSON text; false (and the error in the log) on failure.
    bool LoadScene(std::string_view json, std::string_view name = "Test");
    bool LoadSceneFile(std::string_view name) { return rt->LoadSceneNow(name); }

    void Step(int frames = 1, float frameTime = 1.0f / 60.0f);
    // Steps until `seconds` of real frame time have passed.
    void StepSeconds(float seconds, float frameTime = 1.0f / 60.0f);

    // The active object at a path from the scene's roots ("Player/Camera"), or nullptr.
    GameObject* Find(std::string_view path);
    GameObject* FindIncludingInactive(std::string_view path);

private:
    std::filesystem::path scratchFolder;
    Log::Capture capture;
    ScriptedInput scripted;
    std::unique_ptr<Runtime> rt;
};

}  // namespace engine::testing
