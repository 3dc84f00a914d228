/*
 * Casts a ray against an axis-aligned box and re-boxes a box under a matrix. Both functions first
 * turn center and extents into low and high corners, then work on those.
 */
#include "engine/math/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

bool Bounds::Intersects(const Ray& ray, float* distance) const
{
    // A zero direction would skip the division on all three axes, so an origin inside the box
    // would report a hit.
    if (ray.direction == Vec3 {})
        return false;
    // Slab test: the ray is inside the box where it is inside all three pairs of faces at once.
    Vec3 low = min();
    Vec3 high = max();
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        float origin = ray.origin[axis];
        float direction = ray.direction[axis];
        // Dividing by zero here could give NaN for an origin lying on a face. A ray parallel to
        // this pair of faces is either between them for its whole length or misses.
        if (direction == 0.0f) {
            if (origin < low[axis] || origin > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - origin) / direction;
        float t1 = (high[axis] - origin) / direction;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
    }
    // Distances are in multiples of direction's length. For a box from -1 to 1 and an origin at -5
    // heading along +1, enter is 4 and exit is 6. A negative exit means the box lies wholly behind
    // the origin.
    if (exit < 0.0f || enter > exit)
        return false;
    if (distance)
        *distance = std::max(enter, 0.0f);
    return true;
}

Bounds Bounds::Transformed(const Mat4& matrix) const
{
    Vec3 low = min();
    Vec3 high = max();
    Vec3 first = matrix.TransformPoint(low);
    Vec3 resultMin = first;
    Vec3 resultMax = first;
    // Bits 0, 1 and 2 of corner pick high or low for x, y and z, so 5 means high x, low y, high z.
    // Corner 0 already seeded the result.
    for (int corner = 1; corner < 8; ++corner) {
        Vec3 point { (corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
            (corner & 4) ? high.z : low.z };
        Vec3 transformed = matrix.TransformPoint(point);
        resultMin = Min(resultMin, transformed);
        resultMax = Max(resultMax, transformed);
    }
    return FromMinMax(resultMin, resultMax);
}

} // namespace engine
