#pragma once

#include <cstdint>

namespace engine {

// The easing curves a tween can follow: t in [0, 1] maps to a progress that starts at 0 and ends at 1.
// Back and Elastic overshoot on purpose; callers must not clamp their output.
enum class Ease : int32_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The ease tweens use when none is chosen.
constexpr Ease DefaultEase = Ease::OutQuad;

// The curve's value at t. Values of t outside [0, 1] are clamped, so a curve is always read on its
// defined range; an unknown enumerator reads as Linear.
float EaseValue(Ease ease, float t);

const char* Name(Ease ease);

} // namespace engine
