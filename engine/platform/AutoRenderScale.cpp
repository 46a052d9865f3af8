#include "engine/platform/AutoRenderScale.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kSettleFrames = 20;
constexpr double kSmoothing = 0.1;
constexpr int kSlowFrames = 10;  // in a row, before a step down
constexpr int kFastFrames = 30;  // in a row, before a step up
}  // namespace

float AutoRenderScale::Update(double frameSeconds) {
    if (!(frameSeconds > 0) || frameSeconds > 1) return current;  // a pause, not a frame
    smoothed = smoothed == 0 ? frameSeconds : smoothed + (frameSeconds - smoothed) * kSmoothing;
    if (settle > 0) {
        --settle;
        return current;
    }
    slow = smoothed > target * 1.05 ? slow + 1 : 0;
    fast = smoothed < target * 0.8 ? fast + 1 : 0;
    float next = current;
    if (slow >= kSlowFrames)
        next = std::max(kMin, current - kStep);
    else if (fast >= kFastFrames)
        next = std::min(1.0f, current + kStep);
    if (next != current) {
        current = next;
        settle = kSettleFrames;
        slow = fast = 0;
    }
    return current;
}

}  // namespace engine
