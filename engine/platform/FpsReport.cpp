/*
 * Sums a run's frame durations into totals, a mean rate and percentiles, working each out afresh
 * from the stored list, and Line gathers them into one text with times scaled from seconds to
 * milliseconds.
 */
#include "engine/platform/FpsReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace engine {

double FpsReport::Seconds() const {
    return std::accumulate(frames.begin(), frames.end(), 0.0);
}

double FpsReport::MeanFps() const {
    const double seconds = Seconds();
    return seconds > 0 ? static_cast<double>(frames.size()) / seconds : 0;
}

double FpsReport::Percentile(double percent) const {
    if (frames.empty()) return 0;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank, counted from 1: for 10 frames, 95 percent gives 9.5, rounded up to rank 10, so
    // index 9, the longest frame.
    const double rank = std::ceil(percent / 100.0 * static_cast<double>(sorted.size()));
    // A percent of 0 gives rank 0; raising it to 1 keeps the subtraction from wrapping the
    // unsigned index.
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, double(sorted.size()))) - 1;
    return sorted[index];
}

std::string FpsReport::Line() const {
    char line[160];
    std::snprintf(
        line, sizeof line,
        "fps-report: %d frames in %.2f s, %.1f fps, p50 %.1f ms, p95 %.1f ms, p99 %.1f ms",
        Frames(), Seconds(), MeanFps(), Percentile(50) * 1000, Percentile(95) * 1000,
        Percentile(99) * 1000);
    if (cpu <= 0 || frames.empty()) return line;
    char more[48];
    std::snprintf(more, sizeof more, ", cpu %.1f ms a frame",
                  cpu / static_cast<double>(frames.size()) * 1000);
    return std::string(line) + more;
}

}  // namespace engine
