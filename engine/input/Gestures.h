#pragma once

#include "engine/math/Vector.h"

#include <cstdint>
#include <vector>

namespace engine {

struct Finger {
    int32_t id { 0 }; // the touch's finger id; the mouse stand-ins use the ids below
    Vec2 position; // screen pixels, origin bottom-left
    Vec2 delta; // movement since the last frame
};

// The touch-gesture recogniser, fixed at phase 0 for the frame from the input state. The fingers are
// the touches not yet lifted; without touches, the mouse stands in as one finger while its left button
// is held, and with Ctrl held a second finger mirrored about the point where the button went down
// (so dragging with Ctrl pinches). Main thread only; the first call hooks it into the live engine's
// phase 0.
class Gestures {
public:
    static constexpr int32_t MouseFingerId = -1;
    static constexpr int32_t MirroredFingerId = -2;
    static constexpr float WheelStepFactor = 1.1f;

    static const std::vector<Finger>& Fingers();
    static int32_t FingerCount();
    // The mean delta of the fingers that were down in the last frame as well (zero without any).
    static Vec2 PanDelta();
    // Current spread / previous spread (spread: the fingers' mean distance from their centroid); 1
    // with fewer than two fingers or when the set of fingers changed this frame. Then times
    // 1.1^(w · wheelSensitivity) for w wheel steps this frame (w > 0 away from the user).
    static float PinchFactor(float wheelSensitivity = 1.0f);

    // The phase 0 step (after Input::BeginFrame).
    static void Update();
    static void ResetForTesting();
};

} // namespace engine
