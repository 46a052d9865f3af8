#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/animation/AnimatorController.h"

namespace engine {

// Runs an animator controller on its object: holds the parameters, moves between states when
// their conditions hold, plays each state's clip and sends the clip's events as messages to
// this object. Stepped by the runtime after Update, in game time.
class Animator : public Component {
    FACILITY_COMPONENT(Animator, Component)

public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    // Jumps to a state at once (its clip from the start).
    void Play(std::string_view stateName);
    // The current state's name ("" without a controller) and how far its clip has run (1 = once).
    std::string currentStateName() const;
    bool IsInState(std::string_view stateName) const { return currentStateName() == stateName; }
    float normalizedTime() const;

    // Called by the animation service once a frame.
    void Advance(float deltaTime);

private:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    float* Parameter(std::string_view name, AnimatorParameterType expected, const char* operation);
    const float* Parameter(std::string_view name) const;
    void Enter(int state);
    bool ConditionsHold(const AnimatorTransition& transition) const;

    std::vector<float> values;                            // one per controller parameter
    std::set<std::string, std::less<>> warnedParameters;  // names reported missing
    int state = -1;
    float stateTime = 0;
    bool fresh = true;  // the state's time-0 events are still due
    ClipPlayer player;
};

// A single clip played on its object (doors, cranes, simple props).
class Animation : public Component {
    FACILITY_COMPONENT(Animation, Component)

public:
    std::shared_ptr<const AnimationClip> clip;
    bool playAutomatically = true;

    void Play();
    void Stop();
    bool isPlaying() const { return playing; }
    void Advance(float deltaTime);

private:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    ClipPlayer player;
    float time = 0;
    bool playing = false;
    bool fresh = true;
};

}  // namespace engine
