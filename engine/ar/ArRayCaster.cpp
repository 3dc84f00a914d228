/*
 * Intersects a screen point's ray with the plane of each active ArPlane and returns the hits
 * nearest first. The caller's list is cleared before any check, so it is empty whenever the result
 * is false, including when there is no camera or no tracking.
 */
#include "engine/ar/ArRayCaster.h"

#include "engine/ar/ArTracker.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/math/Ray.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool ArRayCaster::RayCast(Vec2 screenPoint, std::vector<ArHit>& hits, ArHitFilter filter) const
{
    hits.clear();
    ArCamera* arCamera = ArCamera::Current();
    Camera* camera = arCamera ? arCamera->camera() : nullptr;
    if (!camera || ArTracker::state() != ArState::Tracking)
        return false;
    const Ray ray = camera->ScreenRay(screenPoint);
    for (ArPlane* plane : FindAll<ArPlane>(Inactive::Skip)) {
        const Vec3 normal = plane->normal();
        const float facing = Dot(ray.direction, normal);
        // A ray almost parallel to the plane would make the division below blow up.
        if (std::fabs(facing) < 1e-6f)
            continue;
        // Straight down from 1.4 above: -1.4 / -1 = 1.4. The signs cancel, so planes are hit from
        // either side; a negative result lies behind the origin.
        const float distance = Dot(plane->center() - ray.origin, normal) / facing;
        if (distance <= 0.0f)
            continue;
        const Vec3 point = ray.GetPoint(distance);
        const Vec3 local = plane->transform().InverseTransformPoint(point);
        if (filter == ArHitFilter::InsidePolygon && !plane->Contains({ local.x, local.z }))
            continue;
        hits.push_back(
            ArHit { Pose { point, plane->transform().rotation() }, distance, Ref<ArPlane>(*plane) });
    }
    std::sort(
        hits.begin(), hits.end(), [](const ArHit& a, const ArHit& b) { return a.distance < b.distance; });
    return !hits.empty();
}

} // namespace engine
