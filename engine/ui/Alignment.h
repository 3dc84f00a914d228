#pragma once

#include "engine/math/Vector.h"

#include <cstdint>

namespace engine {

// The nine placements of text in its rect and of a layout group's block in its inner area.
enum class Alignment : int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The placement as fractions: x 0 left .. 1 right, y 0 top .. 1 bottom (layout and text both run top
// down).
constexpr Vec2 AlignmentFraction(Alignment alignment)
{
    auto index = static_cast<int32_t>(alignment);
    if (index < 0 || index > 8)
        index = 0;
    return { static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f };
}

} // namespace engine
