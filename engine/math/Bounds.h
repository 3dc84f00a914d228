#pragma once

#include "engine/math/Mat4.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector.h"

namespace engine {

// An axis-aligned box given by its center and extents (half its size). Extents are expected to be
// non-negative; the default box is a point at the origin.
struct Bounds {
    Vec3 center;
    Vec3 extents;

    static constexpr Bounds FromCenterSize(Vec3 center, Vec3 size) { return { center, size * 0.5f }; }
    static constexpr Bounds FromMinMax(Vec3 min, Vec3 max)
    {
        return { (min + max) * 0.5f, (max - min) * 0.5f };
    }

    constexpr Vec3 size() const { return extents * 2.0f; }
    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    constexpr void setSize(Vec3 size) { extents = size * 0.5f; }
    constexpr void SetMinMax(Vec3 min, Vec3 max) { *this = FromMinMax(min, max); }

    // Grows the size by `amount` on every axis (each face moves out by amount / 2).
    constexpr void Grow(float amount) { extents += Vec3 { amount, amount, amount } * 0.5f; }
    constexpr void Grow(Vec3 amount) { extents += amount * 0.5f; }
    // Grows just enough to hold the point / the other box.
    constexpr void Encapsulate(Vec3 point) { SetMinMax(Min(min(), point), Max(max(), point)); }
    constexpr void Encapsulate(const Bounds& other)
    {
        SetMinMax(Min(min(), other.min()), Max(max(), other.max()));
    }

    // Faces count as inside.
    constexpr bool Contains(Vec3 point) const
    {
        Vec3 low = min();
        Vec3 high = max();
        return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y
            && point.z >= low.z && point.z <= high.z;
    }
    // Boxes that touch intersect.
    constexpr bool Intersects(const Bounds& other) const
    {
        Vec3 low = min(), high = max(), otherLow = other.min(), otherHigh = other.max();
        return low.x <= otherHigh.x && high.x >= otherLow.x && low.y <= otherHigh.y && high.y >= otherLow.y
            && low.z <= otherHigh.z && high.z >= otherLow.z;
    }
    // Whether the ray meets the box at or in front of its origin. distance (when given) receives how far
    // along the ray it enters the box, 0 when the origin is inside.
    bool Intersects(const Ray& ray, float* distance = nullptr) const;

    // The point of the box nearest to point (point itself when inside).
    constexpr Vec3 ClosestPoint(Vec3 point) const { return Max(min(), Min(max(), point)); }
    constexpr float SqrDistance(Vec3 point) const { return SqrLength(ClosestPoint(point) - point); }

    // The axis-aligned box around the eight corners of this box carried through matrix.
    Bounds Transformed(const Mat4& matrix) const;

    friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

} // namespace engine
