/*
 * Collects closures under a mutex and runs them later as one batch. Post appends; Drain and Clear
 * swap the whole list out, so other threads wait only for the swap.
 */
#include "engine/MainThreadQueue.h"

#include <exception>
#include <utility>

#include "engine/Log.h"

namespace engine {

void MainThreadQueue::Post(std::string origin, Work work) {
    // Calling an empty function in Drain would throw std::bad_function_call.
    if (!work) return;
    std::lock_guard lock(mutex);
    pending.push_back({std::move(origin), std::move(work)});
}

size_t MainThreadQueue::Drain() {
    std::vector<Entry> batch;
    {
        std::lock_guard lock(mutex);
        batch.swap(pending);
    }
    // Run outside the lock: work may post more work, or take long.
    for (Entry& entry : batch) {
        try {
            entry.work();
        } catch (const std::exception& e) {
            Log::Error("Main-thread work from " + entry.origin + " failed: " + e.what());
        }
    }
    return batch.size();
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex);
    return pending.size();
}

void MainThreadQueue::Clear() {
    // Declared outside the locked block so the closures are destroyed after the lock is released;
    // one whose destructor posts would otherwise lock the mutex twice.
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex);
        dropped.swap(pending);
    }
}

}  // namespace engine
