#pragma once

#include <span>
#include <vector>

namespace engine {

// One element's sizing along one axis, resolved: unset values already read as 0 and preferred is at
// least min.
struct AxisValues {
    float min { 0.0f };
    float preferred { 0.0f };
    float flexible { 0.0f };

    friend bool operator==(const AxisValues&, const AxisValues&) = default;
};

// Resolves raw values where negative means unset: min 0, preferred max(min, preferred), flexible 0.
AxisValues ResolveAxisValues(float min, float preferred, float flexible);

// Sizes along a group's main axis for `inner` space (size − padding − spacing·(n−1)). With room for
// every preferred size, child i gets pref_i + (inner − Σpref)·flex_i/Σflex (no flex: just pref_i);
// otherwise lerp(min_i, pref_i, t) with t = clamp01((inner − Σmin)/(Σpref − Σmin)).
std::vector<float> DistributeMainAxis(float inner, std::span<const AxisValues> children);

// A child's size across a group: flexible children fill, others take clamp(inner, min, pref).
float CrossAxisSize(float inner, const AxisValues& child);

// A group's own values along its main axis (padding + sums + spacing) and across it (padding + max).
AxisValues SumAlongAxis(std::span<const AxisValues> children, float padding, float spacing);
AxisValues MaxAcrossAxis(std::span<const AxisValues> children, float padding);

} // namespace engine
