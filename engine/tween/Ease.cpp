/*
 * Maps a tween's linear progress to an eased one through pure functions with no shared state.
 * EaseValue clamps its input first and then picks the formula, so the helpers for bounce, elastic
 * and power curves see t within [0, 1]. The InOut curves join two halves that meet at 0.5, and the
 * bounce variants are all derived from the one OutBounce formula. Name gives the text for an
 * enumerator from a table kept in enum order.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float HalfPi = 1.57079632679489661923f;
constexpr float PiValue = 3.14159265358979323846f;
constexpr float TwoPi = 6.28318530717958647692f;
constexpr float BackOvershoot = 1.70158f;
constexpr float BackOvershootInOut = BackOvershoot * 1.525f;
constexpr float ElasticPeriod = 0.3f;
constexpr float ElasticPeriodInOut = 0.45f;

// Four parabolas of equal steepness, each moved to its own centre and raised so that neighbours
// meet at 1. n1 is d1 squared, so the first reaches 1 at t = 1/d1; the later ones dip to 0.75,
// 0.9375 and 0.984375 at their centres.
float OutBounceValue(float t)
{
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1)
        return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Amplitude 1 makes the phase shift a quarter period.
float InElasticValue(float t, float period)
{
    // The formula misses 0 slightly at the start (about -0.0005 with period 0.3), so both ends are
    // returned exactly.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    float shift = period / 4.0f;
    float u = t - 1.0f;
    return -(std::pow(2.0f, 10.0f * u) * std::sin((u - shift) * TwoPi / period));
}

float OutElasticValue(float t, float period)
{
    // Here the far end is the inexact one: with period 0.3 the formula gives about 1.0005 at t =
    // 1.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    float shift = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * TwoPi / period) + 1.0f;
}

float InOutElasticValue(float t, float period)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    float shift = period / 4.0f;
    // u runs from -1 to 1, and the swing is largest in the middle. At u = 0 the wave is -1, so
    // both branches give 0.5 and the curve has no jump.
    float u = t * 2.0f - 1.0f;
    float wave = std::sin((u - shift) * TwoPi / period);
    if (u < 0.0f)
        return -0.5f * std::pow(2.0f, 10.0f * u) * wave;
    return 0.5f * std::pow(2.0f, -10.0f * u) * wave + 1.0f;
}

float InOutPower(float t, float power)
{
    // The factor scales the first half to end at 0.5, and the second half is its mirror image.
    // With power 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    if (t < 0.5f)
        return std::pow(2.0f, power - 1.0f) * std::pow(t, power);
    return 1.0f - std::pow(-2.0f * t + 2.0f, power) / 2.0f;
}

} // namespace

float EaseValue(Ease ease, float t)
{
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(t > 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * HalfPi);
    case Ease::OutSine:
        return std::sin(t * HalfPi);
    case Ease::InOutSine:
        return -(std::cos(PiValue * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
        return InOutPower(t, 2.0f);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
        return InOutPower(t, 3.0f);
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart:
        return InOutPower(t, 4.0f);
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        return 1.0f - std::pow(1.0f - t, 5.0f);
    case Ease::InOutQuint:
        return InOutPower(t, 5.0f);
    case Ease::InExpo:
        // The power alone would give 2^-10 at t = 0, not 0, so the end point is returned directly;
        // OutExpo and InOutExpo do the same at their own inexact ends.
        return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
        return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t == 0.0f || t == 1.0f)
            return t;
        if (t < 0.5f)
            return std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f;
        return (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
        // The clamp above keeps the value under the root from going negative.
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
        if (t < 0.5f)
            return (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f;
        return (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
    case Ease::InBack:
        // The subtracted square pulls the curve below 0 at first: t = 0.5 gives about -0.088.
        // OutBack mirrors this and peaks above 1.
        return (BackOvershoot + 1.0f) * t * t * t - BackOvershoot * t * t;
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + (BackOvershoot + 1.0f) * u * u * u + BackOvershoot * u * u;
    }
    case Ease::InOutBack: {
        constexpr float s = BackOvershootInOut;
        if (t < 0.5f) {
            float u = 2.0f * t;
            return u * u * ((s + 1.0f) * u - s) / 2.0f;
        }
        float u = 2.0f * t - 2.0f;
        return (u * u * ((s + 1.0f) * u + s) + 2.0f) / 2.0f;
    }
    case Ease::InElastic:
        return InElasticValue(t, ElasticPeriod);
    case Ease::OutElastic:
        return OutElasticValue(t, ElasticPeriod);
    case Ease::InOutElastic:
        return InOutElasticValue(t, ElasticPeriodInOut);
    case Ease::InBounce:
        // The Out curve turned around in both time and value.
        return 1.0f - OutBounceValue(1.0f - t);
    case Ease::OutBounce:
        return OutBounceValue(t);
    case Ease::InOutBounce:
        // Each half squeezes a full bounce into half the time and half the height: t = 0.25 reads
        // OutBounce at 0.5, which is 0.765625, and gives about 0.117.
        if (t < 0.5f)
            return (1.0f - OutBounceValue(1.0f - 2.0f * t)) / 2.0f;
        return (1.0f + OutBounceValue(2.0f * t - 1.0f)) / 2.0f;
    }
    return t;
}

const char* Name(Ease ease)
{
    // Indexed by the enumerator's value, so a new Ease must be added here at the same position as
    // in the enum.
    static constexpr const char* Names[] = { "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad",
        "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InQuint",
        "OutQuint", "InOutQuint", "InExpo", "OutExpo", "InOutExpo", "InCirc", "OutCirc", "InOutCirc",
        "InBack", "OutBack", "InOutBack", "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
        "InOutBounce" };
    auto index = static_cast<int32_t>(ease);
    if (index < 0 || index >= static_cast<int32_t>(sizeof(Names) / sizeof(Names[0])))
        return "Unknown";
    return Names[index];
}

} // namespace engine
