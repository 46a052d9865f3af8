// facility: the game. Windowed by default; --headless runs the same loop with no window, no GL
// and no audio device (for scripted runs and checks on machines without a display).

#include <cstdio>
#include <iostream>

#include "CommandLine.h"
#include "ContentCheck.h"
#include "LevelAlternation.h"
#include "ScriptedRun.h"
#include "TypeCheck.h"
#include "engine/Application.h"
#include "engine/CoreTypes.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/GameLoop.h"
#include "engine/platform/ads/LocalAdBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/ads/AdsTypes.h"
#include "game/combat/CombatActorsTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/controls/ControlsTypes.h"
#include "game/enemy_ai/EnemyAiTypes.h"
#include "game/facility/FacilityTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/items/ItemsTypes.h"
#include "game/localization/LocalizationTypes.h"
#include "game/persistence/PersistenceTypes.h"
#include "game/persistence/level/SaveLevelTypes.h"
#include "game/story/StoryTypes.h"
#include "game/story/final/FinalSceneTypes.h"
#include "kit/KitTypes.h"

namespace {

// Every library's components and asset loaders, in layer order: the runtime, the kit, the game.
void RegisterTypes() {
    engine::RegisterCoreTypes();
    engine::RegisterUiTypes();
    engine::RegisterRenderTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavigationTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterAudioTypes();
    RegisterKitTypes();
    RegisterLocalizationTypes();
    RegisterPersistenceTypes();
    RegisterStoryTypes();
    RegisterFinalSceneTypes();
    RegisterItemsTypes();
    RegisterFacilityTypes();
    RegisterControlsTypes();
    RegisterCombatTypes();
    RegisterEnemyAiTypes();
    RegisterCombatActorsTypes();
    RegisterSaveLevelTypes();
    RegisterFlowTypes();
    RegisterAdsTypes();
}

// Returns the objects and hands the components back through the reference, which is set to zero
// first, so the caller's earlier value does not add to the sum.
size_t CountObjects(engine::Runtime& runtime, size_t& components) {
    size_t objects = 0;
    components = 0;
    runtime.ForEachObject(
        [&](engine::GameObject& object) {
            ++objects;
            components += object.Components().size();
        },
        true);
    return objects;
}

// The ad network for the program's run: on desktop the local one, whose house banner is the
// game's; --no-ads leaves none.
class AdNetwork {
public:
    explicit AdNetwork(const CommandLine& line) {
        // With --no-ads the pointer stays null and no backend is installed, which is why
        // BeforeScriptedFrame tests it before use.
        if (line.noAds) return;
        engine::LocalAdSettings settings;
        settings.loadDelaySeconds = line.adLoadDelay;
        settings.failLoads = line.adLoadFail;
        settings.bannerSprite = "sprites/ads/house-banner.png";
        local = std::make_shared<engine::LocalAdBackend>(settings);
        engine::Advertising::UseBackend(local);
    }
    // Runs on each return from main after the construction, the early ones included, so the global
    // slot is emptied before this object lets go of its own share of the backend.
    ~AdNetwork() { engine::Advertising::UseBackend(nullptr); }
    // A copy's destructor would empty the global slot while the first object still counts on its
    // backend.
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // A scripted run plays the same frames however busy the machine: answers already due are
    // taken in before the frame.
    void BeforeScriptedFrame() const {
        if (local) local->AwaitDueAnswers();
    }

private:
    std::shared_ptr<engine::LocalAdBackend> local;
};

// Steps the runtime at a fixed 1/60 s and returns the exit code of the process: 1 when the script
// cannot be loaded or did not succeed, otherwise 0.
int RunHeadless(engine::Runtime& runtime, const CommandLine& line, const AdNetwork& ads) {
    constexpr float kFrameTime = 1.0f / 60.0f;
    std::unique_ptr<ScriptedRun> script;
    if (line.script) {
        script = ScriptedRun::Load(*line.script);
        if (!script) return 1;
        // Connected before the first step, so the very first frame already reads the scripted
        // input.
        runtime.SetInputSource(&script->input());
    }
    // A positive --frames wins. With a script and no --frames the 0 means no limit, as the
    // script's end stops the loop; with neither, 600 frames run, which is 10 seconds of game time.
    const int limit = line.frames > 0 ? line.frames : (script ? 0 : 600);
    int frame = 0;
    while (!runtime.QuitRequested()) {
        if (limit > 0 && frame >= limit) break;
        // An explicit frame count outlasts the script: with --frames 200 and a script finished
        // after 120 frames, the loop still goes on to 200. Without the option it stops at 120.
        if (script && script->Finished() && line.frames == 0) break;
        if (script) {
            // The order matters: ad answers come in first, then the script acts for this frame,
            // and only then does the runtime step with both in place.
            ads.BeforeScriptedFrame();
            script->BeforeFrame(runtime, kFrameTime);
        }
        runtime.Step(kFrameTime);
        ++frame;
    }
    std::printf("Stepped %d frames; active scene \"%s\"\n", frame,
                runtime.activeScene().name.c_str());
    if (script && !script->Succeeded()) return 1;
    return 0;
}

}  // namespace

// Sets up in a fixed order: options that act on global engine state, type registration, the
// runtime, the checks of the content, the first scene and at last one of the two loops. Exit code
// 2 stands for a command line that cannot be used and 1 for content or a script that fails.
int main(int argc, char** argv) {
    CommandLine line;
    try {
        // Skips argv[0], the program's name. Parse reports bad arguments by throwing, and the
        // message is printed together with the usage text.
        line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc),
                                  FACILITY_CONTENT_DIR);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "facility: %s\n%s", e.what(), CommandLine::Usage());
        return 2;
    }
    if (line.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    if (line.quiet) engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    if (line.dataDirectory) engine::Application::SetDataDirectory(*line.dataDirectory);
    if (line.language) {
        engine::Application::SetLanguageOverride(*line.language);
        // The override is already set at this point; an unknown code only adds a warning and the
        // run goes on.
        const engine::SystemLanguage language =
            engine::Application::LanguageFromLocale(*line.language);
        if (language == engine::SystemLanguage::Other ||
            language == engine::SystemLanguage::Unknown)
            engine::Log::Warning("facility: --lang \"" + *line.language +
                                 "\" is not a language code the game knows; the texts are English");
    }
    if (line.seed) engine::Random::InitState(*line.seed);
    engine::QualitySettings::Override(
        line.quality ? engine::QualitySettings::Parse(*line.quality) : std::nullopt,
        line.renderScale);
    // Tested before the runtime is built on this folder, so a mistyped path gives one clear
    // message.
    if (!std::filesystem::is_directory(line.content)) {
        std::fprintf(stderr, "facility: content folder %s not found\n",
                     line.content.string().c_str());
        return 1;
    }

    // Has to come before the check for unregistered types and before the first scene is loaded,
    // since both depend on what is registered.
    RegisterTypes();
    engine::RuntimeOptions runtimeOptions{line.content, {}, "facility"};
    if (line.debugAi) runtimeOptions.switches.push_back("debug-ai");
    engine::Runtime runtime(runtimeOptions);
    // Declared after the runtime and therefore destroyed before it: the ad backend is taken out
    // while the runtime still exists.
    const AdNetwork ads(line);
    // An empty build list is accepted when --scene names a scene to start with. This also
    // guarantees that front() further down is never called on an empty list.
    if (runtime.BuildList().empty() && !line.scene) {
        std::fprintf(stderr, "facility: %s/build.json lists no scenes\n",
                     line.content.string().c_str());
        return 1;
    }
    // Works on a copy, so the scene from --scene, which need not be in the build list, is checked
    // too without changing the runtime's own list.
    std::vector<std::string> scenes = runtime.BuildList();
    if (line.scene) scenes.push_back(*line.scene);
    if (const auto missing = UnregisteredContentTypes(line.content, scenes); !missing.empty()) {
        for (const std::string& problem : missing)
            std::fprintf(stderr, "facility: %s\n", problem.c_str());
        return 1;
    }
    // Ends here without opening a window or entering a loop; the exit code tells a calling script
    // whether problems were found.
    if (line.checkContent) {
        const auto problems = CheckContent(runtime);
        for (const auto& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
        std::printf("%zu scenes checked, %zu problems\n", runtime.BuildList().size(),
                    problems.size());
        return problems.empty() ? 0 : 1;
    }
    const std::string first = line.scene ? *line.scene : runtime.BuildList().front();
    if (!runtime.LoadSceneNow(first)) {
        std::fprintf(stderr,
                     "facility: the first scene \"%s\" cannot be loaded (see the error above)\n",
                     first.c_str());
        return 1;
    }
    size_t components = 0;
    const size_t objects = CountObjects(runtime, components);
    std::printf("Loaded scene \"%s\" (build index %d): %zu objects, %zu components\n",
                first.c_str(), runtime.activeScene().buildIndex, objects, components);

    // The windowed settings below, such as --screenshot and --fps-ab, are not read on this path.
    if (line.headless) return RunHeadless(runtime, line, ads);
    engine::WindowedOptions options;
    options.fullscreen = line.fullscreen;
    options.mute = line.mute;
    options.frames = line.frames;
    options.fpsReport = line.fpsReport;
    options.window.gles = line.gles;
    options.window.title = "Facility";
    // Pictures and scripted runs want the same frames every run, however fast it draws.
    options.fixedFrameTime = line.screenshot || line.script;
    if (line.screenshot) options.screenshotPath = *line.screenshot;
    std::unique_ptr<LevelAlternation> alternation;
    if (!line.fpsAb.empty()) {
        // Both features install themselves as the one beforeFrame hook, so the later assignment
        // would silently replace the earlier; the pair is refused instead.
        if (line.script) {
            std::fprintf(stderr, "facility: --fps-ab and --script cannot run together\n");
            return 2;
        }
        try {
            alternation = std::make_unique<LevelAlternation>(line.fpsAb);
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "facility: --fps-ab: %s\n", e.what());
            return 2;
        }
        // The alternation turns the frame rate report on even when --fps-report style output was
        // not asked for separately.
        options.fpsReport = true;
        // Captures by reference, which holds because the pointer is declared outside this block
        // and outlives RunWindowed. The empty list means no screenshots for the frame.
        options.beforeFrame = [&alternation](engine::Runtime&, float) {
            alternation->BeforeFrame();
            return std::vector<std::filesystem::path>{};
        };
    }
    std::unique_ptr<ScriptedRun> script;
    if (line.script) {
        script = ScriptedRun::Load(*line.script);
        if (!script) return 1;
        options.input = &script->input();
        // Keeps the order of the headless loop: ad answers, then the script. Without --frames a
        // finished script asks the game to quit, though the rest of this call still runs, so
        // screenshots due now are still handed over.
        options.beforeFrame = [&script, &line, &ads](engine::Runtime& game, float frameTime) {
            ads.BeforeScriptedFrame();
            if (script->Finished() && line.frames == 0) game.Quit();
            script->BeforeFrame(game, frameTime);
            return script->TakeScreenshots();
        };
    }
    const int code = engine::RunWindowed(runtime, options);
    if (alternation) std::fputs(alternation->Report().c_str(), stdout);
    // A failure code from the loop takes precedence. The script's result counts only after a 0:
    // loop code 3 with a failed script gives 3, loop code 0 with a failed script gives 1.
    return code != 0 ? code : (script && !script->Succeeded() ? 1 : 0);
}
