#pragma once

#include <memory>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class Component;
struct TimeState;

// Keeps the suspended routines and resumes each at its point of the frame.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time) : time(time) {}
    ~RoutineScheduler();

    Coroutine Start(Component& owner, Routine routine);
    void Stop(Component& owner, const std::shared_ptr<RoutineState>& state);
    void StopAll(Component& owner);

    // Called by a routine's awaiter as it suspends.
    void Suspend(const std::shared_ptr<RoutineState>& state, RoutineWait wait, double amount,
                 const std::shared_ptr<RoutineState>& target);

    // Frame points.
    void ResumeFrameWaits();  // next frame, game time, real time
    void ResumeFixedStep();
    void ResumeEndOfFrame();

    size_t WaitingCount() const;

private:
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    void ResumeList(std::vector<std::weak_ptr<RoutineState>>& list,
                    bool (*ready)(const RoutineState&, const TimeState&));

    const TimeState& time;
    std::vector<std::weak_ptr<RoutineState>> frameWaits;  // next frame and both timed waits
    std::vector<std::weak_ptr<RoutineState>> fixedWaits;
    std::vector<std::weak_ptr<RoutineState>> endOfFrameWaits;
};

}  // namespace engine
