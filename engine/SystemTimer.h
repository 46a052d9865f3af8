#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// A one-shot timer whose expiry runs `callback` on a worker thread. The callback must only
// touch thread-safe state (an atomic flag the main thread polls).
class SystemTimer {
public:
    SystemTimer() = default;
    ~SystemTimer();
    SystemTimer(const SystemTimer&) = delete;
    SystemTimer& operator=(const SystemTimer&) = delete;

    // Starts (or restarts) the countdown.
    void Start(int intervalMilliseconds, std::function<void()> callback);
    void Stop();
    bool IsRunning() const { return running; }

private:
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    std::atomic<bool> running{false};
};

}  // namespace engine
