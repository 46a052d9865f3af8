#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace engine {

class Component;

// What a suspended routine is waiting for.
enum class RoutineWait { None, NextFrame, GameTime, RealTime, FixedStep, EndOfFrame, Routine };

// The runtime's record of one running routine; owned by the component that started it.
struct RoutineState {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    RoutineWait wait = RoutineWait::None;
    double deadline = 0;   // game or real time, for the timed waits
    uint64_t frame = 0;    // frame in which the wait began
    bool running = false;  // inside resume()
    bool stopRequested = false;
    bool finished = false;
    std::vector<std::weak_ptr<RoutineState>> waiters;  // routines waiting for this one

    RoutineState() = default;
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;
    ~RoutineState() {
        if (handle) handle.destroy();
    }
};

// Awaitables. `co_await WaitForSeconds{1.5f};` inside a routine.
struct WaitForNextFrame {};
struct WaitForSeconds {  // game time: stands still while the time scale is 0
    float seconds = 0;
};
struct WaitForSecondsRealtime {
    float seconds = 0;
};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};

class Coroutine;

// The return type of a routine body: `engine::Routine Blink() { ... co_await ...; }`.
class Routine {
public:
    struct promise_type {
        std::weak_ptr<RoutineState> state;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            RoutineWait wait;
            double amount;
            std::shared_ptr<RoutineState> target;  // for RoutineWait::Routine
            bool await_ready() const noexcept;
            void await_suspend(std::coroutine_handle<promise_type> handle);
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForNextFrame) { return {RoutineWait::NextFrame, 0, nullptr}; }
        Awaiter await_transform(WaitForSeconds w) {
            return {RoutineWait::GameTime, w.seconds, nullptr};
        }
        Awaiter await_transform(WaitForSecondsRealtime w) {
            return {RoutineWait::RealTime, w.seconds, nullptr};
        }
        Awaiter await_transform(WaitForFixedUpdate) { return {RoutineWait::FixedStep, 0, nullptr}; }
        Awaiter await_transform(WaitForEndOfFrame) { return {RoutineWait::EndOfFrame, 0, nullptr}; }
        Awaiter await_transform(const Coroutine& other);
    };

    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    // Hands the coroutine frame over to the runtime.
    std::coroutine_handle<promise_type> Release() {
        auto h = handle;
        handle = nullptr;
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    std::coroutine_handle<promise_type> handle;
};

// A started routine, as StartCoroutine returns it: stop it, ask whether it ended, or wait for it
// from another routine with `co_await`.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<RoutineState> state) : state(std::move(state)) {}
    bool IsRunning() const {
        auto s = state.lock();
        return s && !s->finished && !s->stopRequested;
    }
    std::shared_ptr<RoutineState> State() const { return state.lock(); }

private:
    std::weak_ptr<RoutineState> state;
};

}  // namespace engine
