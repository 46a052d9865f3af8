#include "engine/platform/AutoRenderScale.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kSmoothing = 0.1;
constexpr int kSlowFrames = 10;      // in a row, before a step down
constexpr int kFastFrames = 30;      // in a row, before a step up
constexpr int kMeasureFrames = 30;   // averaged into a scale's cost (frame times swing)
constexpr int kForgetFrames = 1800;  // about 30 s at 60 fps
// Full size is what every smaller scale is weighed against: measured again sooner.
constexpr int kForgetFullFrames = 600;
}  // namespace

bool AutoRenderScale::FasterThanFull(int at) const {
    const Cost& full = costs[0];
    const Cost& cost = costs[at];
    if (at == 0 || full.age < 0 || cost.age < 0) return true;  // nothing known against it
    return cost.seconds < full.seconds * (1 - kFasterBy);
}

int AutoRenderScale::FastestKnown() const {
    int best = 0;
    for (int i = 1; i < kLevels; ++i) {
        if (costs[i].age >= 0 && FasterThanFull(i) && costs[i].seconds < costs[best].seconds)
            best = i;
    }
    return best;
}

bool AutoRenderScale::KnownSlow(int at) const {
    return costs[at].age >= 0 && costs[at].seconds > target * 1.05;
}

void AutoRenderScale::MoveTo(int next) {
    if (next == level) return;
    level = next;
    settle = kSettleFrames;
    slow = fast = 0;
    measured = false;
    windowSum = 0;
    windowFrames = 0;
}

void AutoRenderScale::Measure(double frameSeconds) {
    windowSum += frameSeconds;
    if (++windowFrames < kMeasureFrames) return;
    costs[level] = {windowSum / windowFrames, 0};
    measured = true;
    windowSum = 0;
    windowFrames = 0;
}

float AutoRenderScale::Update(double frameSeconds) {
    if (!(frameSeconds > 0) || frameSeconds > 1) return scale();  // a pause, not a frame
    smoothed = smoothed == 0 ? frameSeconds : smoothed + (frameSeconds - smoothed) * kSmoothing;
    for (int i = 0; i < kLevels; ++i) {
        Cost& cost = costs[i];
        if (i != level && cost.age >= 0 && ++cost.age > (i ? kForgetFrames : kForgetFullFrames))
            cost = {};
    }
    if (settle > 0) {
        --settle;
        return scale();
    }
    Measure(frameSeconds);
    if (!measured) return scale();
    if (!FasterThanFull(level)) {
        MoveTo(FastestKnown());
        return scale();
    }
    slow = smoothed > target * 1.05 ? slow + 1 : 0;
    fast = smoothed < target * 0.8 ? fast + 1 : 0;
    if (slow >= kSlowFrames && level > 0 && costs[0].age < 0)
        MoveTo(0);  // what full size costs now is forgotten: measure it again
    else if (slow >= kSlowFrames && FastestKnown() > level)
        MoveTo(FastestKnown());  // straight back to a smaller scale known to be faster
    else if (slow >= kSlowFrames && level + 1 < kLevels && FasterThanFull(level + 1))
        MoveTo(level + 1);
    else if (fast >= kFastFrames && level > 0 && !KnownSlow(level - 1))
        MoveTo(level - 1);
    return scale();
}

}  // namespace engine
