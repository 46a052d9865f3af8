/*
 * Plays animation clips on game objects, either through an animator's state machine or as a single
 * clip. The service in here keeps lists of components that OnEnable joins and OnDisable leaves,
 * and its update calls Advance on them. Advance moves a clip time that is never wrapped and hands
 * the old and new time to PlayClip, which fires the events between them and then applies the
 * curves. Events can call back into the component that is being stepped, so state is written
 * before PlayClip runs and the bound clip is checked again afterwards.
 */
#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/ComponentList.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Service.h"

namespace engine {
namespace {

// Steps every enabled animator and clip animation after the frame's updates and routines.
class AnimationService : public Service {
public:
    ServiceOrder Order() const override { return ServiceOrder::Animation; }
    void OnUpdate(float dt) override {
        // Animators go first, so a clip animation that drives the same property of the same object
        // has the last word in a frame.
        animators.ForEach([dt](Animator& a) { a.Advance(dt); });
        animations.ForEach([dt](Animation& a) { a.Advance(dt); });
    }
    static AnimationService& Get() { return Runtime::Current().GetService<AnimationService>(); }

    ComponentList<Animator> animators;
    ComponentList<Animation> animations;
};

// Turns the running time into a time inside the clip. With a length of 2, a time of 5 becomes 1
// when looping and stays at the end, 2, when not.
float Wrap(float time, const AnimationClip* clip) {
    if (!clip) return time;
    if (clip->loop) return std::fmod(time, clip->length);
    return std::min(time, clip->length);
}

// Plays `player` from `before` to `after` seconds of an unwrapped clip time, firing the events
// passed (on every lap of a looping clip) and applying the curves at the end.
void PlayClip(ClipPlayer& player, float before, float after, bool fresh) {
    const AnimationClip* clip = player.clip();
    if (!clip) return;
    const float length = clip->length;
    if (!clip->loop) {
        // FireEvents leaves out an event exactly at `from`, so a fresh start passes -1 to include
        // time 0. Both ends are clamped: once the clip has run out the range is (length, length],
        // which is empty, and an event at the very end is not sent again.
        player.FireEvents(fresh ? -1.0f : std::min(before, length), std::min(after, length));
    } else {
        // Splits the step into laps. With length 2, before 1.5 and after 4.5, laps 0 to 2 fire the
        // ranges (1.5, 2], (-1, 2] and (-1, 0.5].
        const int first = static_cast<int>(std::floor(before / length));
        // Bounds the work of one huge step or a very short clip: events of at most 101 laps are
        // sent.
        const int last = std::min(static_cast<int>(std::floor(after / length)), first + 100);
        for (int lap = first; lap <= last; ++lap) {
            const float offset = static_cast<float>(lap) * length;
            const float from = lap == first ? (fresh ? -1.0f : before - offset) : -1.0f;
            player.FireEvents(from, std::min(after - offset, length));
            if (player.clip() != clip) return;  // an event switched the clip
        }
    }
    // An event may have bound another clip, and this time belongs to the old one, so it must not
    // be applied to the new.
    if (player.clip() == clip) player.Apply(Wrap(after, clip));
}

}  // namespace

void Animator::Reflect(Reflector<Animator>& r) {
    r.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

void Animator::Awake() {
    Runtime::Current().GetService<AnimationService>();
    // Without a controller `state` stays -1, which makes Advance do nothing and lets OnEnable try
    // again later.
    if (!controller) return;
    values.clear();
    for (const auto& p : controller->parameters) values.push_back(p.defaultValue);
    Enter(controller->defaultState);
}

void Animator::OnEnable() {
    // Catches a controller assigned after Awake ran. An animator that already has a state keeps
    // its state, time and parameters, so it carries on where it was disabled.
    if (controller && state < 0) Awake();
    AnimationService::Get().animators.Add(*this);
}

void Animator::OnDisable() {
    AnimationService::Get().animators.Remove(*this);
}

// Starts a state from its beginning, also when it is already the current one. The index is not
// checked here, so callers must pass a valid one. A state without a clip binds null and still
// counts time.
void Animator::Enter(int index) {
    state = index;
    stateTime = 0;
    fresh = true;
    const auto& s = controller->states[static_cast<size_t>(index)];
    player.Bind(gameObject(), s.clip);
}

// Finds the slot a setter writes to, or null when there is no controller or no parameter of that
// name and type. A wrong type is treated like a missing name: SetBool on a trigger warns once and
// changes nothing.
float* Animator::Parameter(std::string_view name, AnimatorParameterType expected,
                           const char* operation) {
    if (!controller) return nullptr;
    const int index = controller->FindParameter(name);
    if (index < 0 || controller->parameters[static_cast<size_t>(index)].type != expected) {
        // Once per name: callers that write a list of names every frame would flood the log.
        if (!warnedParameters.emplace(name).second) return nullptr;
        Log::Warning("Animator on \"" + gameObject().Path() + "\": " + operation +
                     " of parameter '" + std::string(name) + "' that does not exist");
        return nullptr;
    }
    // Awake may not have filled the values for this controller yet; new slots start at 0 and the
    // index below stays in range.
    if (values.size() != controller->parameters.size())
        values.resize(controller->parameters.size(), 0);
    return &values[static_cast<size_t>(index)];
}

// The reading side neither checks the type nor warns. A null answer makes the getters return false
// or 0.
const float* Animator::Parameter(std::string_view name) const {
    if (!controller) return nullptr;
    const int index = controller->FindParameter(name);
    if (index < 0 || static_cast<size_t>(index) >= values.size()) return nullptr;
    return &values[static_cast<size_t>(index)];
}

// A trigger is a 1 that stays set until a transition testing it is taken or ResetTrigger clears
// it.
void Animator::SetTrigger(std::string_view name) {
    if (float* v = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger")) *v = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (float* v = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger")) *v = 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (float* v = Parameter(name, AnimatorParameterType::Bool, "SetBool"))
        *v = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    const float* v = Parameter(name);
    return v && *v != 0;
}
// Integers are kept as floats, which are exact up to 16777216 in either direction.
void Animator::SetInteger(std::string_view name, int value) {
    if (float* v = Parameter(name, AnimatorParameterType::Int, "SetInteger"))
        *v = static_cast<float>(value);
}
// Truncates toward zero, so reading a float parameter of 2.7 gives 2.
int Animator::GetInteger(std::string_view name) const {
    const float* v = Parameter(name);
    return v ? static_cast<int>(*v) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (float* v = Parameter(name, AnimatorParameterType::Float, "SetFloat")) *v = value;
}
float Animator::GetFloat(std::string_view name) const {
    const float* v = Parameter(name);
    return v ? *v : 0;
}

void Animator::Play(std::string_view stateName) {
    if (!controller) return;
    const int index = controller->FindState(stateName);
    if (index < 0) {
        Log::Warning("Animator on \"" + gameObject().Path() + "\": no state \"" +
                     std::string(stateName) + "\"");
        return;
    }
    Enter(index);
}

std::string Animator::currentStateName() const {
    if (!controller || state < 0) return "";
    return controller->states[static_cast<size_t>(state)].name;
}

// Not wrapped: 3 seconds into a clip of length 2 is 1.5, looping or not. A state without a clip
// answers plain seconds, so its exit times are in seconds too.
float Animator::normalizedTime() const {
    const AnimationClip* clip = player.clip();
    return clip ? stateTime / clip->length : stateTime;
}

// The exit time and all conditions must hold together. A parameter without a value counts as 0.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        const float* v = Parameter(c.parameter);
        const float value = v ? *v : 0;
        switch (c.test) {
            case AnimatorCondition::Test::IsTrue:
            case AnimatorCondition::Test::Triggered:
                if (value == 0) return false;
                break;
            case AnimatorCondition::Test::IsFalse:
                if (value != 0) return false;
                break;
            case AnimatorCondition::Test::Greater:
                if (!(value > c.threshold)) return false;
                break;
            case AnimatorCondition::Test::Less:
                if (!(value < c.threshold)) return false;
                break;
            case AnimatorCondition::Test::Equals:
                if (value != c.threshold) return false;
                break;
            case AnimatorCondition::Test::NotEqual:
                if (value == c.threshold) return false;
                break;
        }
    }
    return true;
}

void Animator::Advance(float deltaTime) {
    if (!controller || state < 0) return;
    // At most one transition a frame, as a state machine without blending expects.
    for (const AnimatorTransition& t : controller->transitions) {
        if (t.from != -1 && t.from != state) continue;
        // Without this, a transition from any state would restart its own target each frame while
        // its conditions hold.
        if (t.from == -1 && t.to == state) continue;
        if (!ConditionsHold(t)) continue;
        // Only the transition taken uses up its triggers; those of transitions passed over stay
        // set for later frames.
        for (const AnimatorCondition& c : t.conditions)
            if (c.test == AnimatorCondition::Test::Triggered)
                values[static_cast<size_t>(controller->FindParameter(c.parameter))] = 0;
        Enter(t.to);
        break;
    }
    // Read after the transition, so a state just entered already runs at its own speed.
    const float stateSpeed = controller->states[static_cast<size_t>(state)].speed;
    const float before = stateTime;
    stateTime += deltaTime * speed * stateSpeed;
    // Taken and cleared before playing, because an event may call Play, which sets `fresh` for the
    // new state. Clearing it afterwards would lose that state's events at time 0.
    const bool wasFresh = fresh;
    fresh = false;
    PlayClip(player, before, stateTime, wasFresh);
}

void Animation::Reflect(Reflector<Animation>& r) {
    r.Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Method("Play", &Animation::Play)
        .Method("Stop", &Animation::Stop);
}

void Animation::Start() {
    Runtime::Current().GetService<AnimationService>();
    if (playAutomatically) Play();
}

// Restarts from time 0 even when already playing. With no clip it leaves `playing` false.
void Animation::Play() {
    Runtime::Current().GetService<AnimationService>();
    player.Bind(gameObject(), clip);
    time = 0;
    playing = clip != nullptr;
    fresh = true;
}

void Animation::Stop() {
    playing = false;
}

void Animation::OnEnable() {
    AnimationService::Get().animations.Add(*this);
}

// Disabling ends playback, unlike an Animator, which resumes. Play has to be called again after
// enabling.
void Animation::OnDisable() {
    playing = false;
    AnimationService::Get().animations.Remove(*this);
}

void Animation::Advance(float deltaTime) {
    if (!playing || !clip) return;
    const float before = time;
    time += deltaTime;
    const bool wasFresh = fresh;
    fresh = false;
    PlayClip(player, before, time, wasFresh);
    // Tested after PlayClip, so the end pose has been applied. If an event called Play, `time` is
    // 0 again and the restarted clip goes on.
    if (!clip->loop && time >= clip->length) playing = false;
}

}  // namespace engine

FACILITY_REGISTER(engine::Animator)
FACILITY_REGISTER(engine::Animation)
