#pragma once

namespace engine {

class Scene;

// A runtime subsystem that the frame calls at fixed points (physics, navigation, animation,
// drawing). Services live as long as the runtime; scenes come and go under them.
class Service {
public:
    virtual ~Service() = default;

    // Lower runs first among services within each phase.
    virtual int Order() const { return 0; }

    virtual void OnFrameStart() {}              // after the input snapshot
    virtual void OnFixedStep(float /*dt*/) {}   // after every FixedUpdate of the step
    virtual void OnUpdate(float /*dt*/) {}      // after Update and the routines (animators, agents)
    virtual void OnLateUpdate(float /*dt*/) {}  // after LateUpdate
    virtual void OnDraw() {}
    virtual void OnSceneLoaded(Scene& /*scene*/) {}  // after the scene's objects were created
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
};

}  // namespace engine
