/*
 * Adds up frames and unscaled time until a period has passed, then writes the average to the label
 * and starts over.
 */
#include "kit/FramerateCounter.h"

#include <cmath>
#include <string>

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/ui/Text.h"

void FramerateCounter::Reflect(engine::Reflector<FramerateCounter>& r) {
    r.Field("FramerateMeasurementPeriod", &FramerateCounter::FramerateMeasurementPeriod)
        .Field("UIText", &FramerateCounter::UIText);
}

void FramerateCounter::Update() {
    accumulatedTime += engine::Time::unscaledDeltaTime();
    ++accumulatedFrames;
    // The second test prevents a division by zero when the period is 0 and no time has passed.
    if (accumulatedTime < FramerateMeasurementPeriod || accumulatedTime <= 0) return;
    // For example, 31 frames in 0.51 s give 60.8, shown as 61.
    const int framesPerSecond =
        static_cast<int>(std::lround(static_cast<float>(accumulatedFrames) / accumulatedTime));
    if (UIText) UIText->text = std::to_string(framesPerSecond);
    accumulatedTime = 0;
    accumulatedFrames = 0;
}

FACILITY_REGISTER(FramerateCounter)
