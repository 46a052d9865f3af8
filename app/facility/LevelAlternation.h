#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "engine/render/RenderSettings.h"

// Quality levels taking turns every few frames within one run, each with the processor and wall
// time of the frames it drew: a comparison the host's swings in speed do not bias, as every level
// sees the same moments. The frames just after a change are not counted (a new shader, a shadow
// map drawn again).
class LevelAlternation {
public:
    // Throws std::invalid_argument for a recipe QualitySettings::ParseLevel refuses.
    explicit LevelAlternation(const std::vector<std::string>& recipes, int framesEach = 10);
    ~LevelAlternation();
    LevelAlternation(const LevelAlternation&) = delete;
    LevelAlternation& operator=(const LevelAlternation&) = delete;

    // Before each frame: books the frame that just ended to its level and sets the next one's.
    void BeforeFrame();
    // One line a level: its recipe, frames counted, median and mean processor and wall time.
    std::string Report() const;

private:
    struct Turn {
        std::string recipe;
        engine::QualityLevel level;
        std::vector<double> cpu, wall;  // seconds a counted frame
    };
    size_t TurnOf(int frame) const;

    std::vector<Turn> turns;
    int framesEach;
    int frame = 0;
    std::clock_t lastCpu = 0;
    double lastWall = 0;
};
