#pragma once

#include <array>

namespace engine {

// The render scale of the automatic mode: steps down while frames take longer than the target
// and back up while they are well within it, between kMin and 1. Frame times are smoothed, a
// step needs a run of slow (or fast) frames, and each step waits for the new scale's frames, so
// one slow frame does not make it jump.
//
// A smaller view is not always cheaper (drawing it off-screen and scaling it up can cost more
// than the pixels it saves), so it learns what each scale costs: the mean frame time measured at
// it once its frames have settled. It never steps to a scale below 1 known to be no faster than
// 1, leaves a smaller scale as soon as it measures no faster (for 1, or for the fastest scale
// known to be measurably faster than 1), does not step up to a
// scale known to miss the target. What it learnt of a scale it is not at is forgotten after a
// while, so a changed scene gets it tried again.
class AutoRenderScale {
public:
    static constexpr float kMin = 0.5f;
    static constexpr float kStep = 0.05f;
    static constexpr int kLevels = 11;  // 1, 0.95, ..., kMin
    // "Measurably faster": at least this share below the frame time at 1.
    static constexpr double kFasterBy = 0.05;
    // Frames a new scale (and the first frames, which warm up) run before they count.
    static constexpr int kSettleFrames = 20;

    explicit AutoRenderScale(double targetSeconds = 1.0 / 60.0) : target(targetSeconds) {}

    // Takes the last frame's duration; returns the scale for the next.
    float Update(double frameSeconds);
    float scale() const { return ScaleOf(level); }

private:
    struct Cost {
        double seconds = 0;
        int age = -1;  // frames since measured; -1: unknown
    };
    static float ScaleOf(int level) { return 1.0f - kStep * static_cast<float>(level); }
    bool FasterThanFull(int at) const;
    bool KnownSlow(int at) const;
    int FastestKnown() const;
    void MoveTo(int next);
    void Measure(double frameSeconds);

    double target;
    double smoothed = 0;
    int level = 0;               // 0 is full size, each level one kStep smaller
    int settle = kSettleFrames;  // frames before the next step
    int slow = 0;                // frames in a row over the target
    int fast = 0;                // frames in a row well within it
    bool measured = false;       // this level's cost was measured since it was taken
    double windowSum = 0;
    int windowFrames = 0;
    std::array<Cost, kLevels> costs{};
};

}  // namespace engine
