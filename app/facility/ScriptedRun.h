#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Monkey.h"
#include "TouchBot.h"
#include "engine/Log.h"
#include "engine/ScriptedInput.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

// Plays the game from a text file of input commands (for checks without a display and for
// reproducing a player's report). One command a line; '#' starts a comment:
//   wait SECONDS            let the game run
//   frames N
//   tap KEY                 down for one frame ("E", "Space", "F", "LeftControl", …)
//   hold KEY SECONDS        held, then released
//   click X Y               a mouse press and release at a screen point (pixels, from bottom left)
//   press X Y               a finger tapping a screen point (down, lifted the next frame)
//   drag ID X0 Y0 X1 Y1 SECONDS   a touch moving from one point to another
//   touch ID X Y / move ID X Y / release ID   a finger put down, moved and lifted
//   where OBJECT            logs the position of a named active object
//   expect-active OBJECT yes|no   fails the run unless the named object is (not) active
//   expect-near OBJECT X Y Z DISTANCE   fails the run unless the named active object is that near
//   expect-near OBJECT OTHER DISTANCE   … that near another object
//   expect-gone OBJECT      fails the run while an object of that name is in the scene
//   screenshot PATH         a picture of the next frame (in the window; ignored headless)
//   send OBJECT OPERATION [ARG]   an operation by name on a named active object (debug helper)
//   expect-log TEXT         fails the run unless the log has had this exact line
//   expect-scene NAME       fails the run unless NAME is the active scene
//   walk-to OBJECT [REACH]  walks there along the navigation mesh with the on-screen stick, the
//                           view turned with the look area (done within REACH metres, default 1)
//   look-at OBJECT          turns the view to the object with drags on the look area
//   click-object OBJECT     a finger tapping the centre of a UI object (fails if it is inactive
//                           or another widget covers it)
//   wait-scene NAME [SECONDS]              waits until NAME is the active scene and has run its
//                                          first frame (default 20 s)
//   wait-active OBJECT yes|no [SECONDS]    waits until the object is (not) active
//   wait-log SECONDS TEXT                  waits until the log has had this exact line
//   monkey FRAMES SEED      random touches, drags and keys for FRAMES frames of the scene it
//                           starts in (never on a Quit button; from the menu it presses Play)
//   quit
// OBJECT is a path from a scene root, the end of a path ("Door1/Leaf") or a name that only one
// object has.
class ScriptedRun {
public:
    // Nullptr, with the file and line of the problem on stderr, when the script is malformed.
    static std::unique_ptr<ScriptedRun> Load(const std::filesystem::path& file);

    engine::ScriptedInput& input() { return scripted; }
    // Runs the commands due before the next frame.
    void BeforeFrame(engine::Runtime& runtime, float frameTime);
    bool Finished() const {
        return cursor >= commands.size() && waitFrames == 0 && !drag && !job && !until && !monkey;
    }
    bool Succeeded() const { return failures == 0; }
    // Every line logged during the run.
    const engine::Log::Capture& log() const { return capture; }
    // The pictures asked for since the last call.
    std::vector<std::filesystem::path> TakeScreenshots() { return std::exchange(screenshots, {}); }

private:
    struct Command {
        int line = 0;
        std::vector<std::string> words;
    };
    struct Drag {
        int id;
        float x0, y0, x1, y1;
        int frames, done;
    };
    // A condition the run waits for, with the frames it may take.
    struct Until {
        Command command;
        std::function<bool(engine::Runtime&)> holds;
        std::function<std::string(engine::Runtime&)> otherwise;  // the failure's text
        int framesLeft;
        int settleFrames;  // frames to let pass once it holds
    };
    ScriptedRun() : capture(true) {}
    // False while a touch job or a wait still holds the script back.
    bool StepBackground(engine::Runtime& runtime);
    void StartJob(const Command& command, std::unique_ptr<TouchJob> next);
    void Execute(engine::Runtime& runtime, const Command& command, float frameTime);
    void Fail(const Command& command, const std::string& why);
    engine::GameObject* ActiveObject(engine::Runtime& runtime, const Command& command);

    std::string path;
    std::vector<Command> commands;
    size_t cursor = 0;
    int waitFrames = 0;
    int failures = 0;
    std::vector<std::pair<engine::KeyCode, int>> heldKeys;  // key, frames left
    std::unique_ptr<Drag> drag;
    std::unique_ptr<TouchJob> job;
    Command jobCommand;
    std::unique_ptr<Until> until;
    // A soak run and the scene it plays.
    bool StepMonkey(engine::Runtime& runtime);
    std::unique_ptr<Monkey> monkey;
    Command monkeyCommand;
    std::string monkeyScene;
    int monkeyAway = 0;  // frames spent outside its scene
    std::vector<std::filesystem::path> screenshots;
    engine::ScriptedInput scripted;
    engine::Log::Capture capture;
};
