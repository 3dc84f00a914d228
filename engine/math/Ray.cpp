/*
 * Builds planes from a normal with a distance, a point or three points, and intersects them with
 * rays.
 */
#include "engine/math/Ray.h"

#include <cmath>

namespace engine {

Plane::Plane(Vec3 normal, float distance)
    : normal(Normalized(normal))
    , distance(distance)
{
}

// normal is declared before distance, so the already normalised member is ready for the dot
// product.
Plane::Plane(Vec3 normal, Vec3 point)
    : normal(Normalized(normal))
    , distance(-Dot(this->normal, point))
{
}

Plane Plane::FromPoints(Vec3 a, Vec3 b, Vec3 c)
{
    return Plane(Cross(b - a, c - a), a);
}

bool Plane::Raycast(const Ray& ray, float& enter) const
{
    float facing = Dot(ray.direction, normal);
    if (std::fabs(facing) <= NearZeroLength) {
        enter = 0.0f;
        return false;
    }
    enter = -GetDistanceToPoint(ray.origin) / facing;
    return enter >= 0.0f;
}

} // namespace engine
