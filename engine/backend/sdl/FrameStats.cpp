/*
 * Times the work between a FrameStarted and the next FrameEnded into a growing list of
 * milliseconds, which Summary boils down to one line of text on request.
 */
#include "engine/backend/sdl/FrameStats.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace engine::sdl {

void FrameStats::FrameStarted()
{
    _start = std::chrono::steady_clock::now();
}

void FrameStats::FrameEnded()
{
    // An end with no start pending adds no sample; the reset below makes a second end in a row do
    // the same.
    if (!_start)
        return;
    const auto elapsed = std::chrono::steady_clock::now() - *_start;
    _milliseconds.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    _start.reset();
}

std::string FrameStats::Summary() const
{
    // Sorting a copy keeps the stored samples in frame order, which the erase of the first one
    // relies on.
    std::vector<double> samples = _milliseconds;
    if (samples.size() > 1)
        samples.erase(samples.begin());
    if (samples.empty())
        return "frames 0";
    std::sort(samples.begin(), samples.end());
    const double mean
        = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    const double median = samples[samples.size() / 2];
    // With 40 samples the index is 40 * 95 / 100 = 38, the second largest value.
    const double p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    char line[160];
    std::snprintf(line, sizeof line, "frames %zu, work mean %.2f ms, median %.2f ms, 95th percentile %.2f ms",
        samples.size(), mean, median, p95);
    return line;
}

} // namespace engine::sdl
