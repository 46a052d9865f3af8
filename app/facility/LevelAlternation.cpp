/*
 * Splits a run into blocks of framesEach frames, gives each block to one quality level and
 * collects the frame times under that level. Each BeforeFrame call closes the frame opened by the
 * call before it, so the last frame drawn is not booked unless one more call follows. The level in
 * force is global state in QualitySettings, which the destructor clears.
 */
#include "LevelAlternation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <stdexcept>

namespace {

// The constructor raises framesEach to at least one more than this, so each full block yields a
// counted frame.
constexpr int kSettlingFrames = 2;

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes a copy because nth_element reorders it. With an even count it gives the upper middle
// value: the third smallest of four.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
    return values.empty() ? 0
                          : std::accumulate(values.begin(), values.end(), 0.0) /
                                static_cast<double>(values.size());
}

}  // namespace

LevelAlternation::LevelAlternation(const std::vector<std::string>& recipes, int framesEach)
    : framesEach(std::max(framesEach, kSettlingFrames + 1)) {
    for (const std::string& recipe : recipes) {
        std::string error;
        const auto level = engine::QualitySettings::ParseLevel(recipe, error);
        if (!level) throw std::invalid_argument(error);
        turns.push_back({recipe, *level, {}, {}});
    }
    if (turns.empty()) throw std::invalid_argument("no quality levels to alternate");
}

LevelAlternation::~LevelAlternation() {
    engine::QualitySettings::OverrideLevel(std::nullopt);
}

size_t LevelAlternation::TurnOf(int frame) const {
    // Each round starts one level later, so no level always follows the same one (a slow
    // moment that comes round with the rounds would otherwise fall on one level).
    const size_t block = static_cast<size_t>(frame / framesEach);
    // With three levels the blocks run 0 1 2, then 1 2 0, then 2 0 1.
    return (block + block / turns.size()) % turns.size();
}

void LevelAlternation::BeforeFrame() {
    const std::clock_t cpu = std::clock();
    const double wall = WallSeconds();
    if (frame > 0) {
        // The elapsed time belongs to the previous frame, so its level is looked up by that
        // frame's number, before the override changes.
        const int done = frame - 1;
        const int position = done % framesEach;
        Turn& turn = turns[TurnOf(done)];
        // The very first turn also waits out the level's first frames.
        if (position >= kSettlingFrames) {
            turn.cpu.push_back(static_cast<double>(cpu - lastCpu) / CLOCKS_PER_SEC);
            turn.wall.push_back(wall - lastWall);
        }
    }
    engine::QualitySettings::OverrideLevel(turns[TurnOf(frame)].level);
    ++frame;
    lastCpu = cpu;
    lastWall = wall;
}

std::string LevelAlternation::Report() const {
    std::string lines;
    for (const Turn& turn : turns) {
        char line[256];
        const double wall = Mean(turn.wall);
        std::snprintf(line, sizeof line,
                      "fps-ab: %-32s %4zu frames, cpu p50 %.1f ms mean %.1f ms, wall p50 %.1f ms "
                      "mean %.1f ms (%.1f fps)\n",
                      turn.recipe.c_str(), turn.cpu.size(), Median(turn.cpu) * 1e3,
                      Mean(turn.cpu) * 1e3, Median(turn.wall) * 1e3, wall * 1e3,
                      wall > 0 ? 1 / wall : 0.0);
        lines += line;
    }
    return lines;
}
