#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Scalar helpers shared by the vector types, the tween engine and the UI layer. Angles are in degrees
// unless a name says otherwise.

constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;
// Below this, lengths count as zero (normalising, building rotations from directions).
constexpr float NearZeroLength = 1e-6f;

template <typename T> constexpr T Clamp(T value, T min, T max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

constexpr float Clamp01(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}

constexpr float LerpUnclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}

// t is clamped to [0, 1].
constexpr float Lerp(float a, float b, float t)
{
    return LerpUnclamped(a, b, Clamp01(t));
}

// Where value lies between a and b, clamped to [0, 1]; 0 when a == b, so callers never see a NaN.
constexpr float InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

// t wrapped into [0, length): Repeat(-1, 360) = 359, Repeat(360, 360) = 0. A length <= 0 gives 0.
inline float Repeat(float t, float length)
{
    if (!(length > 0.0f))
        return 0.0f;
    float result = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (t a hair below zero); the interval is half-open.
    if (result >= length || result < 0.0f)
        return 0.0f;
    return result;
}

// t bounced between 0 and length.
inline float PingPong(float t, float length)
{
    float wrapped = Repeat(t, length * 2.0f);
    return length - std::fabs(wrapped - length);
}

// The shortest signed turn from current to target, in [-180, 180): DeltaAngle(10, 350) = -20, and a
// half turn reads -180 whichever way it is asked.
inline float DeltaAngle(float current, float target)
{
    float delta = Repeat(target - current, 360.0f);
    if (delta >= 180.0f)
        delta -= 360.0f;
    return delta;
}

// An angle mapped into [0, 360).
inline float WrapAngle360(float degrees)
{
    return Repeat(degrees, 360.0f);
}

// Lerp that goes the short way round; t clamped to [0, 1].
inline float LerpAngle(float a, float b, float t)
{
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// current moved towards target by at most maxDelta, never past it.
inline float MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

inline float MoveTowardsAngle(float current, float target, float maxDelta)
{
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta)
        return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// Hermite ease from `from` to `to`; t clamped to [0, 1].
constexpr float SmoothStep(float from, float to, float t)
{
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return to * t + from * (1.0f - t);
}

// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}

// Equal within a relative tolerance of about one part in a million, with a tiny absolute floor so
// values near zero compare sensibly.
inline bool Approximately(float a, float b)
{
    float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * scale, 1e-6f);
}

// Equal within an explicit absolute tolerance.
inline bool Approximately(float a, float b, float tolerance)
{
    return std::fabs(b - a) <= tolerance;
}

inline int32_t FloorToInt(float value)
{
    return static_cast<int32_t>(std::floor(value));
}
inline int32_t CeilToInt(float value)
{
    return static_cast<int32_t>(std::ceil(value));
}
// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), as banking-style rounding does.
inline int32_t RoundToInt(float value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace engine
