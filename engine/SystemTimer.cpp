/*
 * Runs a callback once after an interval, on the timer's own worker thread or, while a
 * ManualTimerClock is installed, when that clock is advanced. Start picks the path and Stop undoes
 * whichever was taken. The timer's mutex guards its cancelled flag; the clock's mutex guards its
 * time and pending list.
 */
#include "engine/SystemTimer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace engine {

SystemTimer::~SystemTimer() {
    Stop();
}

void SystemTimer::Start(int intervalMilliseconds, std::function<void()> callback) {
    // A restart first cancels and joins the earlier worker, since assigning to a joinable
    // std::thread terminates the program.
    Stop();
    running = true;
    if (ManualTimerClock* clock = ManualTimerClock::Current()) {
        manualClock = clock;
        clock->Add(*this, intervalMilliseconds, std::move(callback));
        return;
    }
    {
        std::lock_guard lock(mutex);
        cancelled = false;
    }
    worker = std::thread([this, intervalMilliseconds, callback = std::move(callback)] {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping and after each wakeup, so an early Stop is
        // noticed and a spurious wakeup does not fire the callback.
        const bool stopped = wake.wait_for(lock, std::chrono::milliseconds(intervalMilliseconds),
                                           [this] { return cancelled; });
        // Released first so that the callback does not run under the mutex Stop has to lock.
        lock.unlock();
        if (!stopped && callback) callback();
        running = false;
    });
}

void SystemTimer::Stop() {
    if (manualClock) {
        manualClock->Remove(*this);
        manualClock = nullptr;
    }
    {
        std::lock_guard lock(mutex);
        cancelled = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    running = false;
}

std::atomic<ManualTimerClock*> ManualTimerClock::current{nullptr};

ManualTimerClock::ManualTimerClock() {
    ManualTimerClock* expected = nullptr;
    if (!current.compare_exchange_strong(expected, this))
        throw std::logic_error("a ManualTimerClock is already installed");
}

ManualTimerClock::~ManualTimerClock() {
    std::lock_guard lock(mutex);
    for (Pending& p : pending) {
        p.timer->manualClock = nullptr;
        p.timer->running = false;
    }
    pending.clear();
    current = nullptr;
}

void ManualTimerClock::Add(SystemTimer& timer, int intervalMilliseconds,
                           std::function<void()> callback) {
    std::lock_guard lock(mutex);
    // Deadlines are absolute: at time 100 an interval of 50 is due at 150, and a negative interval
    // is due at 100.
    pending.push_back({&timer, now + std::max(0, intervalMilliseconds), std::move(callback)});
}

void ManualTimerClock::Remove(SystemTimer& timer) {
    std::lock_guard lock(mutex);
    std::erase_if(pending, [&timer](const Pending& p) { return p.timer == &timer; });
}

int ManualTimerClock::PendingCount() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(pending.size());
}

void ManualTimerClock::Advance(int milliseconds) {
    std::vector<Pending> due;
    {
        std::lock_guard lock(mutex);
        now += std::max(0, milliseconds);
        const int64_t at = now;
        // Stable: timers that fall due together fire in the order they were started.
        const auto firstLater = std::stable_partition(
            pending.begin(), pending.end(), [at](const Pending& p) { return p.deadline <= at; });
        due.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(firstLater));
        pending.erase(pending.begin(), firstLater);
        for (Pending& p : due) p.timer->manualClock = nullptr;
    }
    if (due.empty()) return;
    // Expiry runs off the calling thread, as a real timer's does.
    std::thread worker([&due] {
        // The clock's mutex is free here, so a callback can start another timer; that one waits
        // for a later Advance, even with interval 0.
        for (Pending& p : due) {
            if (p.callback) p.callback();
            p.timer->running = false;
        }
    });
    // The worker borrows the local list, and joining it means the callbacks have finished when
    // Advance returns.
    worker.join();
}

}  // namespace engine
