#pragma once

namespace engine {

class Scene;

// Where each service runs among the others within every phase of the frame: the one list.
enum class ServiceOrder : int {
    Physics = -100,    // bodies placed, stepped, callbacks delivered before anything moves them
    Navigation = -50,  // agents move on what physics left
    Default = 0,       // pointer events to the UI, audio
    Animation = 10,    // animators after agents, so a walk animation follows its agent
    Drawing = 1000,    // last: draws what every other service left
};

// A runtime subsystem that the frame calls at fixed points (physics, navigation, animation,
// drawing). Services live as long as the runtime; scenes come and go under them.
class Service {
public:
    virtual ~Service() = default;

    // Lower runs first among services within each phase.
    virtual ServiceOrder Order() const { return ServiceOrder::Default; }

    virtual void OnFrameStart() {}              // after the input snapshot
    virtual void OnFixedStep(float /*dt*/) {}   // after every FixedUpdate of the step
    virtual void OnUpdate(float /*dt*/) {}      // after Update and the routines (animators, agents)
    virtual void OnLateUpdate(float /*dt*/) {}  // after LateUpdate
    virtual void OnDraw() {}
    virtual void OnSceneLoaded(Scene& /*scene*/) {}  // after the scene's objects were created
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
};

}  // namespace engine
