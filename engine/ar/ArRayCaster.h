#pragma once

#include "engine/ar/ArPlanes.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

#include <vector>

namespace engine {

struct Pose {
    Vec3 position;
    Quat rotation { Quat::Identity() };
};

struct ArHit {
    // On the plane; rotation's up is the plane's normal.
    Pose pose;
    float distance { 0.0f };
    Ref<ArPlane> plane;
};

enum class ArHitFilter : int32_t {
    InsidePolygon, // only within a plane's detected boundary
    PlaneInfinite, // anywhere on a plane's infinite extension
};

// Ray casts from the AR camera through a screen point against the detected planes.
class ArRayCaster : public Cloneable<ArRayCaster> {
public:
    // Fills hits (cleared first) nearest first; true when there is at least one.
    bool RayCast(
        Vec2 screenPoint, std::vector<ArHit>& hits, ArHitFilter filter = ArHitFilter::InsidePolygon) const;
};

} // namespace engine
