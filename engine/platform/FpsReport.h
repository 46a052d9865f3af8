#pragma once

#include <string>
#include <vector>

namespace engine {

// Frame durations of a run and the one line that sums them up: frames, seconds, mean frames per
// second and the 50th/95th/99th percentile frame times.
class FpsReport {
public:
    void Add(double seconds) { frames.push_back(seconds); }
    int Frames() const { return static_cast<int>(frames.size()); }
    double Seconds() const;
    // Frames over seconds; 0 with no frames.
    double MeanFps() const;
    // The frame time (seconds) that `percent` of the frames take at most (nearest rank).
    double Percentile(double percent) const;
    // "fps-report: 600 frames in 9.52 s, 63.0 fps, p50 15.6 ms, p95 17.9 ms, p99 21.4 ms"
    std::string Line() const;

private:
    std::vector<double> frames;
};

}  // namespace engine
