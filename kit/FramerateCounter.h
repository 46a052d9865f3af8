#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Text;
}

// The kit's frame-rate label: the average frames per second over a short period, in real time.
class FramerateCounter : public engine::Component {
    FACILITY_COMPONENT(FramerateCounter, engine::Component)

public:
    float FramerateMeasurementPeriod = 0.5f;  // seconds of real time per reading
    engine::Ref<engine::Text> UIText;         // the label; the pause menu shows or hides it

private:
    void Update() override;

    float accumulatedTime = 0.0f;
    int accumulatedFrames = 0;
};
