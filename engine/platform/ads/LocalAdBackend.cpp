/*
 * Answers ad loads from a timed queue on one worker thread and hands shows to the overlay service.
 * Load stamps a job with its due time and wakes the worker, which sleeps until the earliest job is
 * due and runs its callback with the mutex free. The job list and its flags are shared under that
 * mutex; settings and the per-format records are used without it, so they stay with the calling
 * thread.
 */
#include "engine/platform/ads/LocalAdBackend.h"

#include <algorithm>
#include <utility>

#include "engine/Runtime.h"
#include "engine/platform/ads/LocalAdOverlay.h"

namespace engine {

LocalAdBackend::LocalAdBackend(LocalAdSettings value)
    : settings(std::move(value)), worker([this] { Work(); }) {}

// An answer already under way is finished first, because join waits for it; a callback must
// therefore not destroy the backend.
LocalAdBackend::~LocalAdBackend() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void LocalAdBackend::Load(AdFormat format, const std::string& unitId, const AdRequest& request,
                          LoadDone done) {
    ++loadsStarted[Index(format)];
    lastRequests[Index(format)] = request;
    const auto delay = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<float>(std::max(settings.loadDelaySeconds, 0.0f)));
    AdLoadResult result;
    result.loaded = !settings.failLoads;
    if (settings.failLoads) result.error = "no fill for " + unitId;
    {
        std::lock_guard lock(mutex);
        jobs.push_back({Clock::now() + delay, std::move(result), std::move(done)});
    }
    wake.notify_all();
}

void LocalAdBackend::Work() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (jobs.empty()) {
            wake.wait(lock);
            continue;
        }
        auto next = std::min_element(jobs.begin(), jobs.end(),
                                     [](const Job& a, const Job& b) { return a.due < b.due; });
        // A copy: while waiting the lock is free and a new job may move the vector.
        const Clock::time_point due = next->due;
        if (Clock::now() < due) {
            wake.wait_until(lock, due);
            continue;
        }
        Job job = std::move(*next);
        jobs.erase(next);
        // Raised before the lock is let go, so a job is always either in jobs or counted here and
        // AwaitDueAnswers cannot miss it.
        ++answering;
        lock.unlock();
        job.done(std::move(job.result));
        lock.lock();
        --answering;
        answered.notify_all();
    }
}

void LocalAdBackend::AwaitDueAnswers() {
    std::unique_lock lock(mutex);
    // Taken once, so jobs that fall due later do not prolong the wait. Calling this from a load's
    // callback would never return, as answering stays above 0.
    const auto now = Clock::now();
    answered.wait(lock, [&] {
        return answering == 0 &&
               std::none_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.due <= now; });
    });
}

void LocalAdBackend::ShowFullScreen(AdFormat format, const std::string& unitId,
                                    const AdRequest& request) {
    ++shown[Index(format)];
    Runtime::Current().GetService<LocalAdOverlay>().ShowPanel(
        format, unitId, ParseAdColor(request.Extra("color_bg"), kDefaultPanelColor),
        settings.panelSeconds, settings.bannerSprite);
}

int LocalAdBackend::ShowBanner(const std::string& unitId, AdSize, AdPosition position,
                               const AdRequest& request) {
    return Runtime::Current().GetService<LocalAdOverlay>().ShowBanner(
        unitId, position, ParseAdColor(request.Extra("color_bg"), kDefaultBannerColor),
        settings.bannerSprite);
}

void LocalAdBackend::HideBanner(int handle) {
    // A banner may be hidden after the runtime has gone.
    if (Runtime::Exists()) Runtime::Current().GetService<LocalAdOverlay>().HideBanner(handle);
}

}  // namespace engine
