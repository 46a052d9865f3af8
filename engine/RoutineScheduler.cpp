/*
 * Runs components' coroutines from their first step to the destruction of their frames. Start runs
 * a routine at once up to its first wait, where the awaiter calls Suspend to file it by kind of
 * wait; the three ResumeX calls later continue those that are due. Normal ends, exceptions and
 * stops all lead to Finish, which frees the frame and wakes the routines waiting for it. The lists
 * here hold weak pointers, so they do not keep a routine alive once its owner drops it.
 */
#include "engine/RoutineScheduler.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    std::string owner = "?";
    if (auto s = state.lock(); s && s->owner) owner = s->owner->gameObject().Path();
    try {
        // Rethrown only to find out its type. The exception ends here, so the coroutine goes on to
        // its final suspend point and Resume finishes it like any other.
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine of \"" + owner + "\" failed: " + e.what());
    } catch (...) {
        Log::Error("Routine of \"" + owner + "\" failed");
    }
}

bool Routine::promise_type::Awaiter::await_ready() const noexcept {
    // Waiting for a routine that has ended or is gone continues without suspending, which also
    // keeps a null target out of Suspend.
    if (wait == RoutineWait::Routine) return !target || target->finished;
    return false;
}

void Routine::promise_type::Awaiter::await_suspend(std::coroutine_handle<promise_type> handle) {
    auto self = handle.promise().state.lock();
    if (!self) return;
    Runtime::Current().routines().Suspend(self, wait, amount, target);
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(const Coroutine& other) {
    return {RoutineWait::Routine, 0, other.State()};
}

RoutineScheduler::~RoutineScheduler() = default;

Coroutine RoutineScheduler::Start(Component& owner, Routine routine) {
    auto handle = routine.Release();
    if (!handle) return Coroutine();
    auto state = std::make_shared<RoutineState>();
    state->handle = handle;
    state->owner = &owner;
    handle.promise().state = state;
    owner.routines.push_back(state);
    // The promise and the owner's list must be filled in first: this call may suspend the routine,
    // which needs the promise's state, or finish it, which removes it from the list.
    Resume(state);
    return Coroutine(state);
}

void RoutineScheduler::Stop(Component& owner, const std::shared_ptr<RoutineState>& state) {
    if (!state || state->finished) return;
    state->stopRequested = true;
    if (state->running) return;  // the frame is destroyed once it suspends
    Finish(state);
    (void)owner;
}

void RoutineScheduler::StopAll(Component& owner) {
    // Iterates over a copy because Finish erases from owner.routines.
    const auto all = owner.routines;
    for (const auto& state : all) Stop(owner, state);
}

void RoutineScheduler::Suspend(const std::shared_ptr<RoutineState>& state, RoutineWait wait,
                               double amount, const std::shared_ptr<RoutineState>& target) {
    state->wait = wait;
    state->frame = time.frameCount;
    switch (wait) {
        case RoutineWait::GameTime:
            // At time 10, a wait of 1.5 seconds gives the deadline 11.5.
            state->deadline = time.time + amount;
            break;
        case RoutineWait::RealTime:
            state->deadline = time.realtimeSinceStartup + amount;
            break;
        default:
            break;
    }
    switch (wait) {
        case RoutineWait::NextFrame:
        case RoutineWait::GameTime:
        case RoutineWait::RealTime:
            frameWaits.push_back(state);
            break;
        case RoutineWait::FixedStep:
            fixedWaits.push_back(state);
            break;
        case RoutineWait::EndOfFrame:
            endOfFrameWaits.push_back(state);
            break;
        case RoutineWait::Routine:
            target->waiters.push_back(state);
            break;
        case RoutineWait::None:
            break;
    }
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->finished || state->stopRequested) return;
    state->wait = RoutineWait::None;
    state->running = true;
    state->handle.resume();
    state->running = false;
    // A stop requested from inside the routine is carried out here, because a running frame cannot
    // be destroyed. done() can be asked because final_suspend keeps the completed frame alive.
    if (state->handle.done() || state->stopRequested) Finish(state);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    if (state->finished) return;
    state->finished = true;
    auto waiters = std::move(state->waiters);
    if (Component* owner = state->owner) std::erase(owner->routines, state);
    if (state->handle) {
        state->handle.destroy();
        state->handle = nullptr;
    }
    // Waiters run last, when this routine is fully taken down, and they also wake when it was
    // stopped rather than completed.
    for (auto& weak : waiters)
        if (auto waiter = weak.lock()) Resume(waiter);
}

void RoutineScheduler::ResumeList(std::vector<std::weak_ptr<RoutineState>>& list,
                                  bool (*ready)(const RoutineState&, const TimeState&)) {
    // The batch is taken out first, since a resumed routine may wait again and append to the list.
    // It then runs on the next call, so a loop on WaitForFixedUpdate advances once per step.
    auto batch = std::move(list);
    list.clear();
    for (auto& weak : batch) {
        auto state = weak.lock();
        if (!state || state->finished || state->stopRequested) continue;
        if (ready(*state, time)) {
            Resume(state);
        } else {
            list.push_back(state);
        }
    }
}

void RoutineScheduler::ResumeFrameWaits() {
    ResumeList(frameWaits, [](const RoutineState& s, const TimeState& t) {
        // A wait begun in frame 7 is not looked at before frame 8, so even WaitForSeconds{0} lasts
        // until the next frame.
        if (s.frame >= t.frameCount) return false;  // began waiting this frame
        switch (s.wait) {
            case RoutineWait::GameTime:
                return t.time >= s.deadline;
            case RoutineWait::RealTime:
                return t.realtimeSinceStartup >= s.deadline;
            default:
                return true;
        }
    });
}

void RoutineScheduler::ResumeFixedStep() {
    ResumeList(fixedWaits, [](const RoutineState&, const TimeState&) { return true; });
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeList(endOfFrameWaits, [](const RoutineState&, const TimeState&) { return true; });
}

size_t RoutineScheduler::WaitingCount() const {
    // Stopped routines count until their list is next processed; those waiting for another routine
    // are not included.
    return frameWaits.size() + fixedWaits.size() + endOfFrameWaits.size();
}

}  // namespace engine
