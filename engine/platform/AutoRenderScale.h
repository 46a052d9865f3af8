#pragma once

namespace engine {

// The render scale of the automatic mode: steps down while frames take longer than the target
// and back up while they are well within it, between kMin and 1. Frame times are smoothed, a
// step needs a run of slow (or fast) frames, and each step waits for the new scale's frames, so
// one slow frame does not make it jump.
class AutoRenderScale {
public:
    static constexpr float kMin = 0.5f;
    static constexpr float kStep = 0.05f;

    explicit AutoRenderScale(double targetSeconds = 1.0 / 60.0) : target(targetSeconds) {}

    // Takes the last frame's duration; returns the scale for the next.
    float Update(double frameSeconds);
    float scale() const { return current; }

private:
    double target;
    double smoothed = 0;
    float current = 1;
    int settle = 0;  // frames before the next step
    int slow = 0;    // frames in a row over the target
    int fast = 0;    // frames in a row well within it
};

}  // namespace engine
