#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Hands work from other threads (an ad network's callbacks, a system timer's expiry) to the main
// thread. The runtime drains it once a frame, at its main-thread-work phase, so the work may touch
// scene objects and components like any hook. Workers keep the queue by shared pointer: posting
// after the runtime has gone is harmless, the work is simply dropped.
class MainThreadQueue {
public:
    using Work = std::function<void()>;

    // Any thread. `origin` names the poster in the log if the work throws. Work runs in the order
    // it was posted.
    void Post(std::string origin, Work work);

    // Main thread only: runs the work posted before the call, each piece once, in order; work
    // posted meanwhile waits for the next drain. An exception from one piece is logged with its
    // origin and the rest still run. Returns how many pieces ran.
    size_t Drain();

    // Any thread: pieces waiting for the next drain.
    size_t Pending() const;

    // Drops the work not yet run, without running it.
    void Clear();

private:
    struct Entry {
        std::string origin;
        Work work;
    };

    mutable std::mutex mutex;
    std::vector<Entry> pending;
};

}  // namespace engine
