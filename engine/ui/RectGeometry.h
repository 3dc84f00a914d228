#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

#include <cstdint>

namespace engine {

enum class Axis : int32_t {
    Horizontal = 0,
    Vertical = 1,
};

// The anchor model of a UI rectangle as plain values, so the relations can be computed (and tested)
// without a scene. The parent rect is given in the parent's local space; a parent that is not a rect
// counts as a zero rect at its origin.
//
//   size            = P ⊙ (anchorMax − anchorMin) + sizeDelta
//   local rect      = { −pivot ⊙ size, size }            (around the pivot)
//   pivot position  = Pmin + P ⊙ lerp(anchorMin, anchorMax, pivot) + anchoredPosition
struct RectGeometry {
    Vec2 anchorMin { 0.5f, 0.5f };
    Vec2 anchorMax { 0.5f, 0.5f };
    Vec2 pivot { 0.5f, 0.5f };
    Vec2 anchoredPosition { 0.0f, 0.0f };
    Vec2 sizeDelta { 100.0f, 100.0f };

    Vec2 span() const { return anchorMax - anchorMin; }
    Vec2 Size(Vec2 parentSize) const { return Scale(parentSize, span()) + sizeDelta; }
    Rect LocalRect(Vec2 parentSize) const
    {
        Vec2 size = Size(parentSize);
        return { -Scale(pivot, size), size };
    }
    // Where the pivot sits in the parent's local space.
    Vec2 PivotPosition(const Rect& parentRect) const
    {
        Vec2 anchorPoint = anchorMin + Scale(span(), pivot);
        return parentRect.min() + Scale(parentRect.size(), anchorPoint) + anchoredPosition;
    }
    // The anchored position that puts the pivot at `position` in the parent's local space.
    void SolvePivotPosition(Vec2 position, const Rect& parentRect)
    {
        anchoredPosition = Vec2 {};
        anchoredPosition = position - PivotPosition(parentRect);
    }

    // The rect's corners relative to the anchor corners.
    Vec2 offsetMin() const { return anchoredPosition - Scale(sizeDelta, pivot); }
    Vec2 offsetMax() const { return anchoredPosition + Scale(sizeDelta, Vec2::One() - pivot); }
    void SetOffsetMin(Vec2 value)
    {
        Vec2 delta = value - offsetMin();
        sizeDelta -= delta;
        anchoredPosition += Scale(delta, Vec2::One() - pivot);
    }
    void SetOffsetMax(Vec2 value)
    {
        Vec2 delta = value - offsetMax();
        sizeDelta += delta;
        anchoredPosition += Scale(delta, pivot);
    }

    // Makes the computed size along `axis` equal `size` under the current anchors; pivot and anchored
    // position are kept, so the rect grows around its pivot.
    void SetSizeKeepingAnchors(Axis axis, float size, Vec2 parentSize)
    {
        int index = static_cast<int>(axis);
        sizeDelta[index] = size - parentSize[index] * span()[index];
    }

    friend bool operator==(const RectGeometry&, const RectGeometry&) = default;
};

} // namespace engine
