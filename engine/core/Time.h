#pragma once

#include <cstdint>

namespace engine {

// Frame time, main thread. At phase 0 of frame n the deltas become dt_n and the times add them, so
// during frame 1 gameTime() == dt_1. All read 0 without an Engine.
class Time {
public:
    // Unscaled time and delta multiplied by timeScale().
    static double gameTime();
    static float gameDelta();
    static double unscaledTime();
    static float unscaledDelta();
    // Seconds on the steady clock since the Engine started, read live: it moves during a pause and
    // within a frame.
    static double realTime();
    // Frames begun so far (1 during the first frame).
    static int64_t frameCount();
    static float timeScale();
    // Never negative: a negative scale is taken as 0 with a Warning.
    static void setTimeScale(float scale);
};

} // namespace engine
