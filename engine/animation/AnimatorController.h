#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"

namespace engine {

enum class AnimatorParameterType { Bool, Trigger, Int, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;
};

struct AnimatorCondition {
    enum class Test { IsTrue, IsFalse, Triggered, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Test test = Test::IsTrue;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be empty: a state that only waits
    float speed = 1;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1;  // normalised time the state must have reached; -1: none
};

// A state machine from content/animators/*.json:
// {"parameters": {"isOpen": "bool", "Hit": "trigger", "speed": "float", "phase": "int"},
//  "default": "Closed",
//  "states": [{"name": "Closed", "clip": "animations/DoorClosed.json"}, {"name": "Open", …}],
//  "transitions": [{"from": "Closed", "to": "Open", "conditions": [["isOpen", "true"]]},
//                  {"from": "Any", "to": "Dead", "conditions": [["hp", "<", 1]]},
//                  {"from": "Attack", "to": "Idle", "exitTime": 1.0}]}
struct AnimatorController {
    std::string path;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    static std::shared_ptr<AnimatorController> Parse(const std::string& text,
                                                     const std::string& contentPath);
};

// Teaches the asset database to read animator controllers.
void RegisterAnimatorControllerLoader();

}  // namespace engine
