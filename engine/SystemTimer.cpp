#include "engine/SystemTimer.h"

#include <chrono>

namespace engine {

SystemTimer::~SystemTimer() {
    Stop();
}

void SystemTimer::Start(int intervalMilliseconds, std::function<void()> callback) {
    Stop();
    {
        std::lock_guard lock(mutex);
        cancelled = false;
    }
    running = true;
    worker = std::thread([this, intervalMilliseconds, callback = std::move(callback)] {
        std::unique_lock lock(mutex);
        const bool stopped = wake.wait_for(lock, std::chrono::milliseconds(intervalMilliseconds),
                                           [this] { return cancelled; });
        lock.unlock();
        if (!stopped && callback) callback();
        running = false;
    });
}

void SystemTimer::Stop() {
    {
        std::lock_guard lock(mutex);
        cancelled = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    running = false;
}

}  // namespace engine
