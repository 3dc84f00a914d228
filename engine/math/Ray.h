#pragma once

#include "engine/math/Vector.h"

namespace engine {

// A half-line from origin along direction. The constructor normalises the direction (a zero direction
// stays zero and hits nothing).
struct Ray {
    Vec3 origin;
    Vec3 direction { 0.0f, 0.0f, 1.0f };

    constexpr Ray() = default;
    Ray(Vec3 origin, Vec3 direction)
        : origin(origin)
        , direction(Normalized(direction))
    {
    }

    constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The plane of points p with Dot(normal, p) + distance == 0; normal has unit length. Points on the side
// the normal faces have positive signed distance.
struct Plane {
    Vec3 normal { 0.0f, 1.0f, 0.0f };
    float distance { 0.0f };

    constexpr Plane() = default;
    // normal is normalised here.
    Plane(Vec3 normal, float distance);
    // The plane through point with the given normal (normalised here).
    Plane(Vec3 normal, Vec3 point);
    // The plane through three points; the normal follows Cross(b - a, c - a).
    static Plane FromPoints(Vec3 a, Vec3 b, Vec3 c);

    constexpr float GetDistanceToPoint(Vec3 point) const { return Dot(normal, point) + distance; }
    constexpr bool GetSide(Vec3 point) const { return GetDistanceToPoint(point) > 0.0f; }
    constexpr Vec3 ClosestPointOnPlane(Vec3 point) const
    {
        return point - normal * GetDistanceToPoint(point);
    }
    constexpr Plane Flipped() const
    {
        Plane result;
        result.normal = -normal;
        result.distance = -distance;
        return result;
    }

    // Where the ray meets the plane. Returns true with enter = the distance along the ray when it meets
    // the plane at or in front of its origin. A ray parallel to the plane returns false with enter = 0;
    // a plane behind the origin returns false with enter set to that (negative) distance.
    bool Raycast(const Ray& ray, float& enter) const;
};

} // namespace engine
