#pragma once

#include <string_view>

namespace engine {
class Component;
}

// What the facility asks of an animator: its named bool parameters. Doors, the crane and the
// final cut-scene drive their animations through these alone.
class AnimatorParameters {
public:
    virtual bool GetBool(std::string_view name) const = 0;
    virtual void SetBool(std::string_view name, bool value) = 0;

protected:
    ~AnimatorParameters() = default;
};

// The bool parameters of the animator component set in the scene, or null when the reference
// is empty or the component has none.
AnimatorParameters* FindAnimatorParameters(engine::Component* animator);
