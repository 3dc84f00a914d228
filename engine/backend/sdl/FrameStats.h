#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace engine::sdl {

// The work time of each frame, from its first phase-0 step to the buffer swap: what the frame costs
// without the wait for the next one. Main thread.
class FrameStats {
public:
    void FrameStarted();
    void FrameEnded();
    // "frames N, work mean X ms, median Y ms, 95th percentile Z ms" (the first frame, which loads the
    // scene's assets, left out when there are others).
    std::string Summary() const;
    const std::vector<double>& milliseconds() const { return _milliseconds; }

private:
    std::optional<std::chrono::steady_clock::time_point> _start;
    std::vector<double> _milliseconds;
};

} // namespace engine::sdl
