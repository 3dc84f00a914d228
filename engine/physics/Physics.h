#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector.h"
#include "engine/render/Layers.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class Collider;

struct RayHit {
    Vec3 point;
    // Unit length, facing back along the ray (for mesh triangles hit from behind too).
    Vec3 normal;
    float distance { 0.0f };
    Ref<Collider> collider;
};

// Ray casts against the enabled Colliders of objects active in hierarchy, read from their transforms at
// the moment of the call (Sync has nothing to do). A ray starting inside a box or a sphere does not hit
// it; mesh shapes are hit on either face. Main thread only.
class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance on an object whose layer is in layerMask.
    static bool RayCast(const Ray& ray, float maxDistance, RayHit& hit, uint32_t layerMask = AllLayers);
    // The nearest hit of every collider the ray meets, nearest first.
    static std::vector<RayHit> RayCastAll(
        const Ray& ray, float maxDistance = Infinity, uint32_t layerMask = AllLayers);
    // The transforms are read live; kept for callers written against engines that cache them.
    static void Sync() { }
};

} // namespace engine
