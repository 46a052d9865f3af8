/*
 * Hides the label once a timer thread has set IsTimerOff: OnEnable arms the timer, and Update, on
 * the game loop, does the switching off.
 */
#include "game/facility/WarningMessage.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/Text.h"

void WarningMessage::Reflect(engine::Reflector<WarningMessage>& r) {
    r.Requires<engine::Text>();
}

WarningMessage::~WarningMessage() {
    // The timers' callbacks write the flag: stop them before it goes.
    earlierTimers.clear();
    timer.reset();
}

void WarningMessage::OnEnable() {
    // Reset before the new timer starts, or a flag left from the last showing would hide this one
    // on its first Update.
    IsTimerOff = false;
    std::erase_if(earlierTimers, [](const auto& t) { return !t->IsRunning(); });
    if (timer && timer->IsRunning()) earlierTimers.push_back(timer);
    timer = std::make_shared<engine::SystemTimer>();
    timer->Start(kShowMilliseconds, [this] { IsTimerOff = true; });
}

void WarningMessage::Update() {
    if (IsTimerOff) gameObject().SetActive(false);
}

FACILITY_REGISTER(WarningMessage)
