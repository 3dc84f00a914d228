/*
 * Does the arithmetic behind the groups, with no state of its own. SumAlongAxis and MaxAcrossAxis
 * combine the children into a group's own request; DistributeMainAxis and CrossAxisSize later turn
 * the space really granted into child sizes. These expect values as ResolveAxisValues leaves them,
 * with preferred not below min.
 */
#include "engine/ui/LayoutMath.h"

#include "engine/math/MathUtil.h"

#include <algorithm>

namespace engine {

AxisValues ResolveAxisValues(float min, float preferred, float flexible)
{
    AxisValues values;
    values.min = std::max(min, 0.0f);
    // Compares with the resolved min, so min 30 with preferred unset gives 30.
    values.preferred = std::max(values.min, preferred);
    values.flexible = std::max(flexible, 0.0f);
    return values;
}

std::vector<float> DistributeMainAxis(float inner, std::span<const AxisValues> children)
{
    float sumMin = 0.0f;
    float sumPreferred = 0.0f;
    float sumFlexible = 0.0f;
    for (const AxisValues& child : children) {
        sumMin += child.min;
        sumPreferred += child.preferred;
        sumFlexible += child.flexible;
    }
    std::vector<float> sizes;
    sizes.reserve(children.size());
    if (inner >= sumPreferred) {
        float extra = inner - sumPreferred;
        for (const AxisValues& child : children) {
            // A spare 80 with flexible 1 and 3 adds 20 and 60; the test avoids dividing by zero.
            float share = sumFlexible > 0.0f ? extra * child.flexible / sumFlexible : 0.0f;
            sizes.push_back(child.preferred + share);
        }
        return sizes;
    }
    // Minimums totalling 60 and preferred sizes totalling 120 in a space of 90 give t = 0.5. Below
    // 60, t stays 0 and the children overflow at their minimums; equal sums skip the division.
    float t = sumPreferred > sumMin ? Clamp01((inner - sumMin) / (sumPreferred - sumMin)) : 0.0f;
    for (const AxisValues& child : children)
        sizes.push_back(LerpUnclamped(child.min, child.preferred, t));
    return sizes;
}

float CrossAxisSize(float inner, const AxisValues& child)
{
    if (child.flexible > 0.0f)
        return std::max(inner, child.min);
    return std::max(child.min, std::min(inner, child.preferred));
}

AxisValues SumAlongAxis(std::span<const AxisValues> children, float padding, float spacing)
{
    AxisValues total { padding, padding, 0.0f };
    for (size_t index = 0; index < children.size(); ++index) {
        const AxisValues& child = children[index];
        float gap = index > 0 ? spacing : 0.0f;
        total.min += child.min + gap;
        total.preferred += child.preferred + gap;
        total.flexible += child.flexible;
    }
    return total;
}

AxisValues MaxAcrossAxis(std::span<const AxisValues> children, float padding)
{
    AxisValues total { 0.0f, 0.0f, 0.0f };
    for (const AxisValues& child : children) {
        total.min = std::max(total.min, child.min);
        total.preferred = std::max(total.preferred, child.preferred);
        total.flexible = std::max(total.flexible, child.flexible);
    }
    // Added once after the maximum, so an empty group still asks for its padding.
    total.min += padding;
    total.preferred += padding;
    return total;
}

} // namespace engine
