/*
 * Reads a script into a list of checked commands, then plays them against the running game from
 * BeforeFrame, which is called once before a frame. Such a call first ages held keys and a running
 * drag, then steps whatever holds the script back (a monkey, a touch job or a wait), and then
 * executes commands until one of them asks for time. Commands ask for time through shared state:
 * waitFrames, drag, job, until and monkey. A failed check is counted and logged, and the script
 * goes on.
 */
#include "ScriptedRun.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <glm/geometric.hpp>
#include <sstream>

#include "ObjectLookup.h"
#include "engine/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/controls/FixedTouchField.h"
#include "game/controls/PlayerJoystickController.h"
#include "kit/PlayerCharacterController.h"

namespace {

// Splits at white space and stops at a word that begins with '#'. A '#' inside a word is kept, so
// "a#b" stays one word, and a line of comment alone gives no words.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        if (word[0] == '#') break;
        words.push_back(word);
    }
    return words;
}

// The whole text has to be a finite number. "3s" is refused because stof reads one character of
// two, "inf" because it is not finite, and a text without a number because stof throws.
bool Number(const std::string& text, float& out) {
    try {
        size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

// The finger of `press`, apart from the ids a script gives its own touches.
constexpr int kPressFinger = 9;

// Rounds to the nearest frame but gives at least one: at 1/60 s a frame, 0.5 s is 30 frames, and
// 0.001 s would round to 0 and becomes 1.
int FramesFor(float seconds, float frameTime) {
    return std::max(1, static_cast<int>(std::lround(seconds / frameTime)));
}

// Everything after the first `skip` words of a line, as one text (for expect-log).
std::string Rest(const std::string& line, size_t skip) {
    std::istringstream in(line);
    std::string word;
    // Reading by words drops the command and its numbers, and getline then takes what is left as
    // it stands, so the spaces inside the text survive.
    for (size_t i = 0; i < skip; ++i) in >> word;
    std::string rest;
    std::getline(in, rest);
    const size_t first = rest.find_first_not_of(" \t");
    return first == std::string::npos ? "" : rest.substr(first);
}

}  // namespace

// The named object, if it is there and active; otherwise the run fails saying why.
engine::GameObject* ScriptedRun::ActiveObject(engine::Runtime& runtime, const Command& command) {
    // The failure is recorded here, so a caller that gets null just returns. Load's word counts
    // make sure that words[1] exists for the commands that come here.
    const ObjectLookup found = ObjectLookup::Find(runtime, command.words[1]);
    if (!found.object) {
        Fail(command, found.problem);
        return nullptr;
    }
    if (!found.object->activeInHierarchy()) {
        Fail(command, "\"" + found.object->Path() + "\" is inactive");
        return nullptr;
    }
    return found.object;
}

namespace {

// The player's body, view and on-screen controls, as the game's controller knows them.
TouchRig FindRig() {
    // Parts that cannot be found are left unset. StepBackground asks for a new rig on each step of
    // a job and tests Complete() before the job sees it, so a player who goes away in mid-walk
    // ends the job with a message.
    TouchRig rig;
    const PlayerJoystickController* controls = PlayerJoystickController::instance.get();
    if (!controls || !controls->gameObject().activeInHierarchy()) return rig;
    rig.body = &controls->transform();
    if (const auto* mover = controls->gameObject().GetComponent<PlayerCharacterController>())
        rig.view = mover->PlayerCamera.get();
    // The background's rectangle is preferred because WalkToJob takes its centre as the stick at
    // rest and its size as the thumb's range.
    if (const engine::Joystick* stick = controls->fixedJoystick.get())
        rig.stick = stick->background ? stick->background.get()
                                      : stick->gameObject().GetComponent<engine::RectTransform>();
    if (const FixedTouchField* look = controls->touchField.get())
        rig.lookArea = look->gameObject().GetComponent<engine::RectTransform>();
    return rig;
}

bool IsActive(engine::Runtime& runtime, const std::string& name) {
    // A name that fits nothing, or several objects, counts as not active. So "wait-active X no" is
    // also met once X has left the scene.
    const ObjectLookup found = ObjectLookup::Find(runtime, name);
    return found.object && found.object->activeInHierarchy();
}

}  // namespace

std::unique_ptr<ScriptedRun> ScriptedRun::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "facility: script %s cannot be read\n", file.string().c_str());
        return nullptr;
    }
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<ScriptedRun> run(new ScriptedRun());
    run->path = file.string();
    std::string text;
    int number = 0;
    // The number is the count of words including the command itself, so "wait 5" is 2. Zero marks
    // commands of varying length, which the chain below checks one by one. A new command needs an
    // entry here as well as a branch in Execute.
    static const std::vector<std::pair<std::string, size_t>> kArity = {
        {"wait", 2},         {"frames", 2},       {"tap", 2},           {"hold", 3},
        {"click", 3},        {"drag", 7},         {"send", 0},          {"expect-log", 0},
        {"expect-scene", 2}, {"quit", 1},         {"touch", 4},         {"move", 4},
        {"release", 2},      {"where", 2},        {"expect-active", 3}, {"screenshot", 2},
        {"press", 3},        {"expect-near", 0},  {"expect-gone", 2},   {"walk-to", 0},
        {"look-at", 2},      {"click-object", 2}, {"wait-scene", 0},    {"wait-active", 0},
        {"wait-log", 0},     {"monkey", 3}};
    while (std::getline(in, text)) {
        ++number;
        auto words = Words(text);
        if (words.empty()) continue;
        auto known = std::find_if(kArity.begin(), kArity.end(),
                                  [&](const auto& k) { return k.first == words[0]; });
        std::string problem;
        if (known == kArity.end())
            problem = "unknown command \"" + words[0] + "\"";
        else if (known->second && words.size() != known->second)
            problem = "wrong number of values";
        else if (words[0] == "send" && words.size() < 3)
            problem = "send needs an object and an operation";
        else if (words[0] == "expect-log" && words.size() < 2)
            problem = "expect-log needs a text";
        else if (words[0] == "expect-near" && words.size() != 4 && words.size() != 6)
            problem = "expect-near needs an object and a point or another object, and a distance";
        else if ((words[0] == "walk-to" || words[0] == "wait-scene") &&
                 (words.size() < 2 || words.size() > 3))
            problem = words[0] + " needs a name and may take a number";
        else if (words[0] == "wait-log" && words.size() < 3)
            problem = "wait-log needs seconds and a text";
        else if (words[0] == "wait-active" &&
                 (words.size() < 3 || words.size() > 4 || (words[2] != "yes" && words[2] != "no")))
            problem = "wait-active needs an object, yes or no, and may take seconds";
        // Execute dereferences the result of KeyCodeFromName without a test, so an unknown key has
        // to be stopped here. The size test is needed because a line with too few words also gets
        // this far.
        if ((words[0] == "tap" || words[0] == "hold") && words.size() >= 2 &&
            !engine::KeyCodeFromName(words[1]))
            problem = "unknown key \"" + words[1] + "\"";
        if (!problem.empty()) {
            std::fprintf(stderr, "facility: %s:%d: %s\n", file.string().c_str(), number,
                         problem.c_str());
            // One bad line rejects the whole script before any of it has been played.
            return nullptr;
        }
        // These texts come from the raw line, not from the split words, so runs of spaces are
        // kept, and so is a '#' within the text.
        if (words[0] == "expect-log") words = {"expect-log", Rest(text, 1)};
        if (words[0] == "wait-log") words = {"wait-log", words[1], Rest(text, 2)};
        // Blank and comment lines were counted too, so this number is the one an editor shows.
        run->commands.push_back({number, std::move(words)});
    }
    return run;
}

// Does not stop the run: the count makes Succeeded() false at the end, while later commands still
// play.
void ScriptedRun::Fail(const Command& command, const std::string& why) {
    ++failures;
    engine::Log::Error("script " + path + ":" + std::to_string(command.line) + ": " + why);
}

void ScriptedRun::BeforeFrame(engine::Runtime& runtime, float frameTime) {
    // Keys age before any command runs, so a key held by this call's commands loses its first
    // frame in the next call. With a count of 30 it is down for 30 frames and released at the
    // start of the 30th call after it.
    for (auto it = heldKeys.begin(); it != heldKeys.end();) {
        if (--it->second <= 0) {
            scripted.Release(it->first);
            it = heldKeys.erase(it);
        } else {
            ++it;
        }
    }
    if (drag) {
        // Counting before moving makes the last step land exactly on the end point. A drag of 6
        // frames from x 100 to 400 goes to 150, 200 and so on up to 400, where the finger also
        // lifts. FramesFor gives at least 1, so the division holds.
        ++drag->done;
        const float t = static_cast<float>(drag->done) / static_cast<float>(drag->frames);
        const glm::vec2 at(drag->x0 + (drag->x1 - drag->x0) * t,
                           drag->y0 + (drag->y1 - drag->y0) * t);
        if (drag->done >= drag->frames) {
            scripted.TouchMove(drag->id, at);
            scripted.TouchEnd(drag->id);
            drag.reset();
        } else {
            scripted.TouchMove(drag->id, at);
        }
    }
    // This comes before the waitFrames test because a finished job or wait may set waitFrames for
    // the frames that should follow it.
    if (!StepBackground(runtime)) return;
    if (waitFrames > 0) {
        --waitFrames;
        return;
    }
    // Commands that take no time, such as checks and sends, run one after another before the same
    // frame.
    while (cursor < commands.size() && waitFrames == 0 && !drag) {
        // The cursor moves on before Execute, which may insert a follow-up command at the cursor
        // to have it run next.
        Execute(runtime, commands[cursor++], frameTime);
        if (runtime.QuitRequested()) return;
        // A job, wait or monkey that was just started takes its first step in this same call.
        if (!StepBackground(runtime)) return;
    }
    // The coming frame is the first of the wait. A waitFrames of 1 becomes 0 here, and the next
    // command runs in the next call, one frame later.
    if (waitFrames > 0) --waitFrames;
}

bool ScriptedRun::StepMonkey(engine::Runtime& runtime) {
    // The scene is compared by name with the one the monkey started in. The monkey is stepped only
    // while that scene is active, and its first false from Step ends the soak run.
    if (runtime.activeScene().name == monkeyScene) {
        monkeyAway = 0;
        if (monkey->Step(scripted)) return false;
        monkey.reset();
        waitFrames = 1;
        return false;
    }
    // Sent to the menu (Home, the ending): Play again, as a player would.
    if (monkeyAway == 0) monkey->Release(scripted);
    // The count returns to 0 when the scene is active again, so each absence has its own 1200
    // frames. After giving up, true lets the script carry on with its next command.
    if (++monkeyAway > 1200) {
        Fail(monkeyCommand, "the monkey left \"" + monkeyScene + "\" for \"" +
                                runtime.activeScene().name + "\" and could not get back");
        monkey.reset();
        return true;
    }
    const ObjectLookup play = ObjectLookup::Find(runtime, "Play");
    // Tries once in 30 frames: the finger goes down at frame 30 and up at 31, then again at 60 and
    // 61 if the scene is still another one.
    if (monkeyAway % 30 == 0 && play.object && play.object->activeInHierarchy())
        if (const auto* rect = play.object->GetComponent<engine::RectTransform>()) {
            scripted.TouchBegin(kPressFinger, rect->ScreenRect().center());
            return false;
        }
    if (monkeyAway % 30 == 1) scripted.TouchEnd(kPressFinger);
    return false;
}

// At most one of monkey, job and until is set, because no command is executed while one of them is
// running. True means that the script may go on in this call.
bool ScriptedRun::StepBackground(engine::Runtime& runtime) {
    if (monkey) return StepMonkey(runtime);
    if (job) {
        const TouchRig rig = FindRig();
        // Starting from Failed makes an incomplete rig end the job without stepping it.
        TouchJob::State state = TouchJob::State::Failed;
        if (rig.Complete()) state = job->Step(rig, scripted);
        if (state == TouchJob::State::Running) return false;
        if (state == TouchJob::State::Failed) {
            // A job that failed in its own Step has lifted its fingers already. This call matters
            // when the rig is incomplete and Step did not run.
            job->Release(scripted);
            Fail(jobCommand,
                 rig.Complete() ? job->why() : "no player with an on-screen stick and look area");
        }
        job.reset();
        // The fingers are lifted in this frame; the next command's own come down after it.
        waitFrames = 1;
        return false;
    }
    if (until) {
        // The condition is tested before the count, so it can still be met at the last moment.
        // With framesLeft at 1200 the wait fails at the 1201st test, after 1200 frames have
        // passed.
        if (until->holds(runtime)) {
            waitFrames = until->settleFrames;
            until.reset();
        } else if (--until->framesLeft < 0) {
            Fail(until->command, until->otherwise(runtime));
            until.reset();
        } else {
            return false;
        }
    }
    return true;
}

// Runs one command. A failed one returns without asking for time, so the next command follows in
// the same call. A command that needs time sets waitFrames or leaves a drag, job, until or monkey
// behind.
void ScriptedRun::Execute(engine::Runtime& runtime, const Command& c, float frameTime) {
    const auto& w = c.words;
    float a = 0, b = 0;
    if (w[0] == "wait") {
        if (!Number(w[1], a) || a < 0) return Fail(c, "wait takes seconds");
        // "wait 0" still lets one frame pass, since FramesFor gives at least 1.
        waitFrames = FramesFor(a, frameTime);
    } else if (w[0] == "frames") {
        if (!Number(w[1], a) || a < 1) return Fail(c, "frames takes a count");
        waitFrames = static_cast<int>(a);
    } else if (w[0] == "tap") {
        scripted.Tap(*engine::KeyCodeFromName(w[1]));
        // The next command comes two frames later, so the frame with the key down and one more
        // have passed by then.
        waitFrames = 2;
    } else if (w[0] == "hold") {
        if (!Number(w[2], a) || a <= 0) return Fail(c, "hold takes seconds");
        const auto key = *engine::KeyCodeFromName(w[1]);
        scripted.Hold(key);
        heldKeys.emplace_back(key, FramesFor(a, frameTime));
        // One frame more than the key is held. With 30 frames of holding, the key is released in
        // the 30th call after this one and the next command runs in the 31st, so the game sees a
        // frame with the key up.
        waitFrames = FramesFor(a, frameTime) + 1;
    } else if (w[0] == "click") {
        if (!Number(w[1], a) || !Number(w[2], b)) return Fail(c, "click takes a point");
        scripted.PointerDown(-1, {a, b});
        scripted.MouseButton(0, true);
        // The cursor already points past this command, so the release inserted there runs next,
        // one frame later. The insert may move the commands that c and w refer to, so nothing may
        // read either of them after it.
        commands.insert(commands.begin() + static_cast<long>(cursor),
                        Command{c.line, {"release-mouse", w[1], w[2]}});
        waitFrames = 1;
    } else if (w[0] == "release-mouse") {
        // Only click makes this command, from a point that passed Number already. It is absent
        // from Load's table, so a script cannot use it by itself.
        Number(w[1], a);
        Number(w[2], b);
        scripted.PointerUp(-1, {a, b});
        scripted.MouseButton(0, false);
        waitFrames = 1;
    } else if (w[0] == "press") {
        if (!Number(w[1], a) || !Number(w[2], b)) return Fail(c, "press takes a point");
        scripted.TouchBegin(kPressFinger, {a, b});
        // The lift is an ordinary release command with this finger's id. As with click, c and w
        // must not be read after the insert.
        commands.insert(commands.begin() + static_cast<long>(cursor),
                        Command{c.line, {"release", std::to_string(kPressFinger)}});
        waitFrames = 1;
    } else if (w[0] == "drag") {
        float v[6];
        for (int i = 0; i < 6; ++i)
            if (!Number(w[static_cast<size_t>(i) + 1], v[i]))
                return Fail(c, "drag takes an id, two points and seconds");
        drag = std::make_unique<Drag>(
            Drag{static_cast<int>(v[0]), v[1], v[2], v[3], v[4], FramesFor(v[5], frameTime), 0});
        // The finger goes down at the start point now, and BeforeFrame moves it from the next call
        // on. The script is held until the drag is over.
        scripted.TouchBegin(drag->id, {v[1], v[2]});
    } else if (w[0] == "touch" || w[0] == "move") {
        float id = 0;
        if (!Number(w[1], id) || !Number(w[2], a) || !Number(w[3], b))
            return Fail(c, "takes an id and a point");
        if (w[0] == "touch")
            scripted.TouchBegin(static_cast<int>(id), {a, b});
        else
            scripted.TouchMove(static_cast<int>(id), {a, b});
        // One frame for each of these, so two fingers put down by two touch lines land one frame
        // apart.
        waitFrames = 1;
    } else if (w[0] == "release") {
        if (!Number(w[1], a)) return Fail(c, "release takes an id");
        scripted.TouchEnd(static_cast<int>(a));
        waitFrames = 1;
    } else if (w[0] == "expect-active") {
        engine::GameObject* found = ObjectLookup::Find(runtime, w[1]).object;
        // The object has to exist for either answer: "no" means there but inactive. expect-gone is
        // the check for absence.
        if (!found) return Fail(c, ObjectLookup::Find(runtime, w[1]).problem);
        const bool wanted = w[2] == "yes";
        if (found->activeInHierarchy() != wanted)
            Fail(c, "\"" + w[1] + "\" is " + (found->activeInHierarchy() ? "active" : "inactive"));
    } else if (w[0] == "expect-near") {
        engine::GameObject* target = ActiveObject(runtime, c);
        if (!target) return;
        float v[4];
        glm::vec3 point;
        // Four words mean another object and a distance, six a point and a distance. Both forms
        // leave the distance in v[3]. The other object may be inactive, the first may not.
        if (w.size() == 4) {
            // Near another object: holds however the level places the two.
            const ObjectLookup other = ObjectLookup::Find(runtime, w[2]);
            if (!other.object) return Fail(c, other.problem);
            if (!Number(w[3], v[3])) return Fail(c, "expect-near takes a distance");
            point = other.object->transform().position();
        } else {
            for (int i = 0; i < 4; ++i)
                if (!Number(w[static_cast<size_t>(i) + 2], v[i]))
                    return Fail(c, "expect-near takes a point and a distance");
            point = {v[0], v[1], v[2]};
        }
        const glm::vec3 p = target->transform().position();
        if (glm::distance(p, point) > v[3]) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "\"%s\" is at (%.2f, %.2f, %.2f), %.2f m from (%.2f, %.2f, %.2f)",
                          w[1].c_str(), p.x, p.y, p.z, glm::distance(p, point), point.x, point.y,
                          point.z);
            Fail(c, text);
        }
    } else if (w[0] == "expect-gone") {
        const ObjectLookup found = ObjectLookup::Find(runtime, w[1]);
        // A name that fits several objects yields no object, only a problem text, yet such objects
        // are still there. The word "names" in that text gives them away.
        if (found.object || found.problem.find("names") != std::string::npos)
            Fail(c, "\"" + w[1] + "\" is still in the scene");
    } else if (w[0] == "screenshot") {
        screenshots.emplace_back(w[1]);
        waitFrames = 1;  // the picture is of a frame the next command has not changed yet
    } else if (w[0] == "where") {
        engine::GameObject* target = ActiveObject(runtime, c);
        if (!target) return;
        const glm::vec3 p = target->transform().position();
        const glm::vec3 e = target->transform().eulerAngles();
        char text[160];
        std::snprintf(text, sizeof text, "%s at (%.2f, %.2f, %.2f) facing %.1f", w[1].c_str(), p.x,
                      p.y, p.z, e.y);
        engine::Log::Info(text);
    } else if (w[0] == "send") {
        engine::GameObject* target = ActiveObject(runtime, c);
        if (!target) return;
        engine::Value argument;
        // Without a fourth word the argument stays a default Value. One that reads wholly as a
        // number is sent as a number, so "3" is a number and "3rd" a text.
        if (w.size() > 3) {
            if (Number(w[3], a))
                argument = a;
            else
                argument = w[3];
        }
        target->SendMessage(w[2], argument);
    } else if (w[0] == "expect-log") {
        if (!capture.Contains(w[1])) Fail(c, "the log has no line \"" + w[1] + "\"");
    } else if (w[0] == "expect-scene") {
        // Looks once, at this moment. wait-scene is the one that gives a scene time to load.
        if (runtime.activeScene().name != w[1])
            Fail(c, "the active scene is \"" + runtime.activeScene().name + "\", not \"" + w[1] +
                        "\"");
    } else if (w[0] == "walk-to" || w[0] == "look-at") {
        float reach = 1.0f;
        // Load lets look-at have no third word, so this test concerns walk-to alone.
        if (w.size() > 2 && (!Number(w[2], reach) || reach < 0))
            return Fail(c, "walk-to takes an object and a reach in metres");
        engine::GameObject* target = ActiveObject(runtime, c);
        if (!target) return;
        if (w[0] == "walk-to")
            job = std::make_unique<WalkToJob>(*target, w[1], reach);
        else
            job = std::make_unique<LookAtJob>(*target, w[1]);
        // A copy, because the job may fail many frames later and the message should still name
        // this line.
        jobCommand = c;
    } else if (w[0] == "click-object") {
        engine::GameObject* target = ActiveObject(runtime, c);
        if (!target) return;
        const std::string path = "\"" + target->Path() + "\"";
        const auto* rect = target->GetComponent<engine::RectTransform>();
        if (!rect) return Fail(c, path + " is not a UI object");
        const glm::vec2 centre = rect->ScreenRect().center();
        // A press goes to the top-most widget: one lying over the object would take it.
        const engine::Graphic* hit = engine::EventSystem::current().Raycast(centre);
        if (!hit) return Fail(c, path + " takes no press at its centre");
        // A hit on a child counts as the object itself: a button's label may be what the ray
        // meets.
        if (&hit->gameObject() != target && !hit->transform().IsChildOf(target->transform()))
            return Fail(c, path + " is covered by \"" + hit->gameObject().Path() + "\"");
        scripted.TouchBegin(kPressFinger, centre);
        commands.insert(commands.begin() + static_cast<long>(cursor),
                        Command{c.line, {"release", std::to_string(kPressFinger)}});
        waitFrames = 1;
    } else if (w[0] == "wait-log") {
        float seconds = 0;
        if (!Number(w[1], seconds) || seconds <= 0) return Fail(c, "wait-log takes seconds");
        // Copied into the lambdas, which live on after this call. The capture covers the whole
        // run, so a line logged before this command also ends the wait.
        const std::string text = w[2];
        until = std::make_unique<Until>(
            Until{c, [this, text](engine::Runtime&) { return capture.Contains(text); },
                  [text](engine::Runtime&) { return "the log has had no line \"" + text + "\""; },
                  FramesFor(seconds, frameTime), 0});
    } else if (w[0] == "wait-scene" || w[0] == "wait-active") {
        // The optional seconds come after the name for wait-scene, and after the yes or no for
        // wait-active.
        const size_t secondsAt = w[0] == "wait-scene" ? 2 : 3;
        float seconds = 20.0f;
        if (w.size() > secondsAt && (!Number(w[secondsAt], seconds) || seconds <= 0))
            return Fail(c, w[0] + " takes seconds");
        // A new scene's starts run in its first frame, which the next command should follow.
        auto next = std::make_unique<Until>(
            Until{c, {}, {}, FramesFor(seconds, frameTime), w[0] == "wait-scene" ? 1 : 0});
        const std::string name = w[1];
        if (w[0] == "wait-scene") {
            next->holds = [name](engine::Runtime& r) { return r.activeScene().name == name; };
            next->otherwise = [name](engine::Runtime& r) {
                return "the active scene is still \"" + r.activeScene().name + "\", not \"" + name +
                       "\"";
            };
        } else {
            const bool wanted = w[2] == "yes";
            next->holds = [name, wanted](engine::Runtime& r) {
                return IsActive(r, name) == wanted;
            };
            next->otherwise = [name, wanted](engine::Runtime& r) {
                const ObjectLookup found = ObjectLookup::Find(r, name);
                return found.object
                           ? "\"" + name + "\" is still " + (wanted ? "inactive" : "active")
                           : found.problem;
            };
        }
        // Tested in this same call, so a wait-active that already holds costs no frame.
        until = std::move(next);
    } else if (w[0] == "monkey") {
        float frames = 0, seed = 0;
        if (!Number(w[1], frames) || frames < 1 || !Number(w[2], seed) || seed < 0)
            return Fail(c, "monkey takes a number of frames and a seed");
        monkey = std::make_unique<Monkey>(static_cast<unsigned>(seed), static_cast<int>(frames),
                                          std::vector<std::string>{"Quit"});
        monkeyCommand = c;
        // StepMonkey takes any other active scene for the monkey having strayed.
        monkeyScene = runtime.activeScene().name;
        monkeyAway = 0;
    } else if (w[0] == "quit") {
        // BeforeFrame stops as soon as it sees the request, so commands after quit do not run in
        // this call.
        runtime.Quit();
    }
}
