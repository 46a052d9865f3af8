#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/SystemTimer.h"

// A warning label that hides itself: each time its object is switched on it stays visible for
// 4 seconds of wall-clock time, whatever the game's time scale, and then switches itself off.
// The 4 seconds run on a system timer outside the game loop, which hands the expiry over
// through an atomic flag.
class WarningMessage : public engine::Component {
    FACILITY_COMPONENT(WarningMessage, engine::Component)

public:
    static constexpr int kShowMilliseconds = 4000;

    ~WarningMessage() override;

private:
    // Each showing starts a fresh timer; a timer of an earlier showing that is still running
    // is left to fire and hides this showing early.
    void OnEnable() override;
    // Switches the object off on the first frame after a timer has fired.
    void Update() override;

    std::shared_ptr<engine::SystemTimer> timer;  // the latest showing's
    std::atomic<bool> IsTimerOff{false};         // written by the timers' worker threads
    std::vector<std::shared_ptr<engine::SystemTimer>> earlierTimers;  // still able to fire
};
