/*
 * Checks the game's content and returns what is wrong as lines of text; an empty list means
 * nothing was found. CheckContent first examines the picture files, which needs no scene, then
 * loads each scene of the build list in turn and runs CheckScene on the objects found in it. The
 * scene checks report through a Problem callback that adds the scene's name, and go on after a
 * finding, so one run can list many. Errors logged while a scene loads or is checked are added as
 * problems too.
 */
#include "ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "LevelInvariants.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/Picture.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/facility/CheckListController.h"
#include "game/facility/ChecklistItem.h"
#include "game/facility/InteractiveGeneratorItem.h"
#include "game/flow/RestartButton.h"
#include "game/items/Inventory.h"
#include "game/items/InventoryItem.h"
#include "game/items/InventoryWindow.h"
#include "game/items/QuestItem.h"
#include "game/persistence/Saves.h"
#include "game/story/AudioManager2.h"
#include "game/story/PlayedSounds.h"
#include "kit/InGameMenuManager.h"

namespace {

using Problem = std::function<void(const std::string&)>;

// `registeredBy` connects `method` of a `Receiver` to `event` of `widget` in code at start; the
// same call set in the content as well would run twice on every use.
template <typename Receiver, typename... Args>
void CheckNotAlsoInContent(const engine::Event<Args...>& event, const engine::GameObject& widget,
                           const std::string& method, const std::string& registeredBy,
                           const Problem& problem) {
    // The target is tested first because a call may have none. The method name alone is not
    // enough: the target must also carry a Receiver, so a method of the same name on another
    // component is not reported.
    for (const engine::PersistentCall& call : event.PersistentCalls())
        if (call.target && call.method == method && call.target->GetComponent<Receiver>())
            problem("\"" + widget.Path() + "\" calls " + method + " from the content, and " +
                    registeredBy + " registers it in code: each use would run it twice");
}

// Works for sliders and toggles alike, since the event's argument types are deduced from
// onValueChanged. An unset widget is skipped.
template <typename Widget>
void CheckWidget(const engine::Ref<Widget>& widget, const std::string& method,
                 const std::string& registeredBy, const Problem& problem) {
    if (widget)
        CheckNotAlsoInContent<InGameMenuManager>(widget->onValueChanged, widget->gameObject(),
                                                 method, registeredBy, problem);
}

// Names the registering component and its object for the message, as in: Inventory on "path".
std::string By(const char* type, const engine::Component& component) {
    return std::string(type) + " on \"" + component.gameObject().Path() + "\"";
}

// The method names are compared as plain strings, so a handler renamed in code must be renamed
// here as well, or its check stops matching.
void CheckCodeHandlers(const Problem& problem) {
    for (Inventory* inventory : engine::FindObjectsOfType<Inventory>(true)) {
        if (!inventory->PickupButton) continue;
        if (auto* button = inventory->PickupButton->GetComponent<engine::Button>())
            CheckNotAlsoInContent<Inventory>(button->onClick, button->gameObject(), "Interaction",
                                             By("Inventory", *inventory), problem);
    }
    for (InGameMenuManager* menu : engine::FindObjectsOfType<InGameMenuManager>(true)) {
        const std::string by = By("InGameMenuManager", *menu);
        CheckWidget(menu->LookSensitivitySlider, "OnMouseSensitivityChanged", by, problem);
        CheckWidget(menu->ShadowsToggle, "OnShadowsChanged", by, problem);
        CheckWidget(menu->InvincibilityToggle, "OnInvincibilityChanged", by, problem);
        CheckWidget(menu->FramerateToggle, "OnFramerateCounterChanged", by, problem);
    }
    for (RestartButton* restart : engine::FindObjectsOfType<RestartButton>(true)) {
        auto* button = restart->GetComponent<engine::Button>();
        if (!button) continue;
        // Both calls belong to one click, so each is looked for separately on the same event.
        for (const char* method : {"Restart", "DeleteSaveFile"})
            CheckNotAlsoInContent<Saves>(button->onClick, button->gameObject(), method,
                                         By("RestartButton", *restart), problem);
    }
}

// Looks at the objects of the scene loaded at the moment, so the scene must be loaded first; the
// name is used only in the messages.
void CheckScene(const std::string& scene, std::vector<std::string>& problems) {
    const Problem problem = [&](const std::string& text) {
        problems.push_back("scene " + scene + ": " + text);
    };
    CheckCodeHandlers(problem);
    CheckLevelInvariants(problem);

    // Saved maps are keyed by object name: names must be unique within their kind.
    std::set<std::string> questNames;
    for (QuestItem* quest : engine::FindObjectsOfType<QuestItem>(true)) {
        // insert gives false for a name already present, so three quest items with one name
        // produce two reports.
        if (!questNames.insert(quest->name()).second)
            problem("two quest items are named \"" + quest->name() +
                    "\"; a save cannot tell them apart");
        if (!quest->item) {
            problem("quest item \"" + quest->gameObject().Path() + "\" gives no item");
            // The checks below read the item, so a quest item without one must stop here.
            continue;
        }
        if (!CanBeCarried(quest->item->ItemType))
            problem("quest item \"" + quest->gameObject().Path() + "\" gives an item of kind " +
                    std::to_string(static_cast<int>(quest->item->ItemType)) +
                    ", which cannot be carried (its icon cannot be found on load)");
    }

    std::set<std::string> slotNames;
    // Slots counted by kind, to be compared with the checklist's rows further down.
    std::map<int, int> slotsOfKind;
    for (InteractiveGeneratorItem* slot :
         engine::FindObjectsOfType<InteractiveGeneratorItem>(true)) {
        if (!slotNames.insert(slot->name()).second)
            problem("two generator slots are named \"" + slot->name() +
                    "\"; a save cannot tell them apart");
        if (!IsGeneratorPart(slot->ItemType))
            problem("generator slot \"" + slot->gameObject().Path() + "\" takes no generator part");
        // A slot refused above is counted too, so the checklist must still have a row for its
        // kind.
        ++slotsOfKind[static_cast<int>(slot->ItemType)];
    }

    if (CheckListController* checklist = engine::FindObjectOfType<CheckListController>(true)) {
        std::map<int, int> rowsOfKind;
        for (const auto& row : checklist->ChecklistItems)
            if (row) ++rowsOfKind[static_cast<int>(row->ItemType)];
        // operator[] yields 0 for a kind without rows, so this catches a missing row as well as a
        // repeated one.
        if (rowsOfKind[static_cast<int>(ItemType::Generator)] != 1)
            problem("the checklist needs exactly one generator row");
        // Levels are numbered from 1 in the message, hence the level - 1 as index.
        for (size_t level = 1; level <= std::size(kAccessCards); ++level)
            if (rowsOfKind[static_cast<int>(kAccessCards[level - 1])] != 1)
                problem("the checklist needs one row for the level " + std::to_string(level) +
                        " card");
        // Rows may outnumber slots but not the reverse: three slots of a kind with two rows is a
        // problem.
        for (const auto& [kind, count] : slotsOfKind)
            if (rowsOfKind[kind] < count)
                problem("the checklist has " + std::to_string(rowsOfKind[kind]) + " rows of kind " +
                        std::to_string(kind) + " for " + std::to_string(count) + " slots");
    } else if (!slotsOfKind.empty()) {
        // A scene with neither slots nor a checklist passes.
        problem("a generator without a checklist");
    }

    if (Inventory* inventory = engine::FindObjectOfType<Inventory>(true)) {
        // Each child of the window counts as one slot, so a window needs at least as many children
        // as the inventory can hold items.
        for (InventoryWindow* window : engine::FindObjectsOfType<InventoryWindow>(true))
            if (window->transform().childCount() < inventory->inventioryMaxSize)
                problem("the inventory window \"" + window->gameObject().Path() + "\" has " +
                        std::to_string(window->transform().childCount()) + " slots for " +
                        std::to_string(inventory->inventioryMaxSize) + " items");
    }

    const auto registries = engine::FindObjectsOfType<AudioManager2>(true);
    if (!registries.empty()) {
        std::set<std::string> names;
        // Only the first registry found is checked.
        for (const Sound& sound : registries.front()->sounds) {
            // The name is recorded even without a clip, so such a sound is reported once here and
            // not again as missing below.
            names.insert(sound.name);
            if (!sound.clip) problem("sound \"" + sound.name + "\" has no clip");
        }
        for (const std::string_view played : kPlayedSounds)
            if (!names.count(std::string(played)))
                problem("the sound registry has no \"" + std::string(played) + "\"");
    }
}

// Surface pictures are repeated and mipmapped on a phone's GPU: whole powers of two, and small,
// since a level holds many of them at once.
constexpr int kMaxSurfaceTextureSide = 1024;

bool PowerOfTwo(int side) {
    // side & (side - 1) clears the lowest set bit: 256 & 255 is 0, but 96 & 95 is 64. Zero would
    // pass that test, hence the check for a positive side.
    return side > 0 && (side & (side - 1)) == 0;
}

// Pictures are decoded on first use; one over the budget would only show as the placeholder.
void CheckPictures(const std::filesystem::path& root, std::vector<std::string>& problems) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With an error_code the walk ends at a failed step instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::follow_directory_symlink, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string extension = it->path().extension().string();
        // tolower is defined only for values of unsigned char, so the bytes are taken as such.
        // Lower case lets .PNG match.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".png" || extension == ".jpg" || extension == ".jpeg" ||
            extension == ".bmp" || extension == ".tga")
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // The generic form uses forward slashes on every platform, which the test for the
        // textures/ prefix relies on.
        const std::string name = std::filesystem::relative(file, root).generic_string();
        std::string reason;
        const auto size = engine::picture::ReadFileSize(file, reason);
        // The tests form one chain, so a picture gets at most one line: unreadable first, then
        // over budget, then the texture rule.
        if (!size) {
            problems.push_back("picture " + reason);
        } else if (const std::string refused = engine::picture::OverBudget(*size);
                   !refused.empty()) {
            problems.push_back("picture " + name + ": " + refused +
                               "; the game shows a placeholder");
        } else if (name.rfind("textures/", 0) == 0 &&
                   (!PowerOfTwo(size->width) || !PowerOfTwo(size->height) ||
                    std::max(size->width, size->height) > kMaxSurfaceTextureSide)) {
            // A 1024 x 512 texture does not get here; 96 x 64 does for its width, and 2048 x 2048
            // for its size even though both sides are powers of two.
            problems.push_back("texture " + name + ": " + std::to_string(size->width) + " x " +
                               std::to_string(size->height) +
                               " (surface textures are powers of two, at most " +
                               std::to_string(kMaxSurfaceTextureSide) + " a side)");
        }
    }
}

}  // namespace

std::vector<std::string> CheckContent(engine::Runtime& runtime) {
    std::vector<std::string> problems;
    CheckPictures(runtime.options().contentRoot, problems);
    for (const std::string& scene : runtime.BuildList()) {
        // Created before the load so that errors logged by the load are caught, and anew for each
        // scene so that they are not reported again under the next one.
        engine::Log::Capture capture;
        if (!runtime.LoadSceneNow(scene)) {
            for (const auto& line : capture.Texts(engine::LogLevel::Error))
                problems.push_back(line);
            // Without a loaded scene there is nothing of it to check, so only the load's own
            // errors are passed on.
            continue;
        }
        CheckScene(scene, problems);
        // Read after CheckScene so that errors logged during the checks are included.
        for (const auto& line : capture.Texts(engine::LogLevel::Error))
            problems.push_back("scene " + scene + ": " + line);
    }
    return problems;
}
