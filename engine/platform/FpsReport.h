#pragma once

#include <string>
#include <vector>

namespace engine {

// Frame durations of a run and the one line that sums them up: frames, seconds, mean frames per
// second, the 50th/95th/99th percentile frame times and, when given, the processor time a frame
// took on all of the program's threads (what a shared machine disturbs less than the clock).
class FpsReport {
public:
    void Add(double seconds, double cpuSeconds = 0) {
        frames.push_back(seconds);
        cpu += cpuSeconds;
    }
    int Frames() const { return static_cast<int>(frames.size()); }
    double Seconds() const;
    // Frames over seconds; 0 with no frames.
    double MeanFps() const;
    // The frame time (seconds) that `percent` of the frames take at most (nearest rank).
    double Percentile(double percent) const;
    // "fps-report: 600 frames in 9.52 s, 63.0 fps, p50 15.6 ms, p95 17.9 ms, p99 21.4 ms", then
    // ", cpu 25.3 ms a frame" when processor time was given.
    std::string Line() const;

private:
    std::vector<double> frames;
    double cpu = 0;
};

}  // namespace engine
