#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ManualTimerClock;

// A one-shot timer whose expiry runs `callback` on a worker thread. The callback must only
// touch thread-safe state (an atomic flag the main thread polls). Timers count wall-clock
// milliseconds, unaffected by the game's time scale, unless a ManualTimerClock is installed.
class SystemTimer {
public:
    SystemTimer() = default;
    ~SystemTimer();
    SystemTimer(const SystemTimer&) = delete;
    SystemTimer& operator=(const SystemTimer&) = delete;

    // Starts (or restarts) the countdown.
    void Start(int intervalMilliseconds, std::function<void()> callback);
    // Cancels the countdown; once it returns the callback is not running and never will.
    void Stop();
    // True from Start until the callback has returned or the timer was stopped.
    bool IsRunning() const { return running; }

private:
    friend class ManualTimerClock;

    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    std::atomic<bool> running{false};
    ManualTimerClock* manualClock = nullptr;  // the clock this countdown is registered with
};

// A clock that a test moves by hand, so that a 4-second timer expires when the test says and
// no test waits real seconds. While one exists, timers started afterwards count its
// milliseconds; Advance runs the callbacks that fall due on a worker thread and returns once
// they have all run. One at a time; timers still pending when it goes never fire.
class ManualTimerClock {
public:
    ManualTimerClock();
    ~ManualTimerClock();
    ManualTimerClock(const ManualTimerClock&) = delete;
    ManualTimerClock& operator=(const ManualTimerClock&) = delete;

    void Advance(int milliseconds);
    int64_t Now() const { return now; }
    // Timers started but not yet expired or stopped.
    int PendingCount() const;

    // The installed clock, or nullptr for wall-clock time.
    static ManualTimerClock* Current() { return current; }

private:
    friend class SystemTimer;
    struct Pending {
        SystemTimer* timer;
        int64_t deadline;
        std::function<void()> callback;
    };
    void Add(SystemTimer& timer, int intervalMilliseconds, std::function<void()> callback);
    void Remove(SystemTimer& timer);

    mutable std::mutex mutex;
    std::vector<Pending> pending;  // in the order they were started
    std::atomic<int64_t> now{0};
    static std::atomic<ManualTimerClock*> current;
};

}  // namespace engine
