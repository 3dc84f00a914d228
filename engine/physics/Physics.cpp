/*
 * Answers ray casts by testing each castable collider in turn, reading its transform at that
 * moment. CastOne takes the ray into the collider's local space, runs the box, sphere or mesh test
 * there and turns the hit back into world terms. The local direction keeps the length that scaling
 * gives it, so a local parameter is also the world distance and hits on different colliders
 * compare directly. RayCast narrows its limit as it finds nearer hits, while RayCastAll keeps one
 * hit per collider and sorts them.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Mat4.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// A hit in the collider's local space: t is the parameter along the world ray (the local ray is its
// image under worldToLocal, so parameters agree), normal is local.
struct LocalHit {
    float t;
    Vec3 normal;
};

// The local ray: origin and a direction that is not normalised (scale shows in its length).
struct LocalRay {
    Vec3 origin;
    Vec3 direction;
};

// Slab test; entering the box from outside only.
std::optional<LocalHit> HitBox(const LocalRay& ray, Vec3 center, Vec3 size, float maxT)
{
    const Vec3 low = center - size * 0.5f;
    const Vec3 high = center + size * 0.5f;
    float enter = -Physics::Infinity;
    float exit = Physics::Infinity;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = ray.origin[axis];
        const float direction = ray.direction[axis];
        // A ray parallel to this slab would divide by almost zero. It either misses outright or
        // stays between the two faces, and then the axis sets no limit.
        if (std::fabs(direction) < 1e-12f) {
            if (origin < low[axis] || origin > high[axis])
                return std::nullopt;
            continue;
        }
        float near = (low[axis] - origin) / direction;
        float far = (high[axis] - origin) / direction;
        float sign = -1.0f; // entering through the low face: its normal points down the axis
        if (near > far) {
            std::swap(near, far);
            sign = 1.0f;
        }
        if (near > enter) {
            enter = near;
            enterAxis = axis;
            enterSign = sign;
        }
        exit = std::min(exit, far);
        if (enter > exit)
            return std::nullopt;
    }
    // No axis is set when the direction is near zero on all three. A negative entry means the
    // origin is inside the box or the box lies behind it.
    if (enterAxis < 0 || enter < 0.0f || enter > maxT)
        return std::nullopt;
    Vec3 normal;
    normal[enterAxis] = enterSign;
    return LocalHit { enter, normal };
}

// Solves a*t*t + b*t + c = 0 for the smaller root, the near side. With radius 0.5 at the origin
// and a ray from (0, 0, -3) along +z, a = 1, b = -6 and c = 8.75, so the discriminant is 1 and t =
// 2.5.
std::optional<LocalHit> HitSphere(const LocalRay& ray, Vec3 center, float radius, float maxT)
{
    const Vec3 offset = ray.origin - center;
    const float a = Dot(ray.direction, ray.direction);
    const float b = 2.0f * Dot(offset, ray.direction);
    const float c = Dot(offset, offset) - radius * radius;
    if (a <= 0.0f || c <= 0.0f)
        return std::nullopt; // no direction, or the origin is inside
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return std::nullopt;
    const float t = (-b - std::sqrt(discriminant)) / (2.0f * a);
    if (t < 0.0f || t > maxT)
        return std::nullopt;
    return LocalHit { t, Normalized(ray.origin + ray.direction * t - center) };
}

// Möller–Trumbore without culling: either face counts.
std::optional<LocalHit> HitMesh(const LocalRay& ray, const Mesh& mesh, float maxT)
{
    float boxT = 0.0f;
    const Bounds& bounds = mesh.bounds();
    // The bounds test works on a normalised ray; convert its distance back to the parameter.
    const float length = ray.direction.length();
    if (length <= 0.0f)
        return std::nullopt;
    // A flat mesh has a box with no thickness on one axis; the padding gives the test some room
    // for rounding.
    Bounds padded = bounds;
    padded.Grow(1e-4f);
    if (!padded.Intersects(Ray(ray.origin, ray.direction), &boxT) || boxT / length > maxT)
        return std::nullopt;

    std::optional<LocalHit> best;
    const auto& positions = mesh.positions();
    for (int32_t subMesh = 0; subMesh < mesh.subMeshCount(); ++subMesh) {
        const auto& indices = mesh.indices(subMesh);
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vec3& a = positions[indices[i]];
            const Vec3& b = positions[indices[i + 1]];
            const Vec3& c = positions[indices[i + 2]];
            const Vec3 edge1 = b - a;
            const Vec3 edge2 = c - a;
            const Vec3 p = Cross(ray.direction, edge2);
            const float determinant = Dot(edge1, p);
            // The ray runs parallel to the triangle's plane, or the triangle has no area.
            if (std::fabs(determinant) < 1e-12f)
                continue;
            const float inverse = 1.0f / determinant;
            const Vec3 s = ray.origin - a;
            // u and v are the weights of edge1 and edge2 at the crossing point, which lies inside
            // when neither is negative and their sum is at most 1. For corners (0, 0, 0), (1, 0,
            // 0), (0, 1, 0) and a ray from (0.25, 0.25, -1) along +z, u = v = 0.25 and t = 1.
            const float u = Dot(s, p) * inverse;
            if (u < 0.0f || u > 1.0f)
                continue;
            const Vec3 q = Cross(s, edge1);
            const float v = Dot(ray.direction, q) * inverse;
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float t = Dot(edge2, q) * inverse;
            if (t < 0.0f || t > maxT || (best && t >= best->t))
                continue;
            // Neither unit length nor turned towards the ray yet; CastOne does both.
            best = LocalHit { t, Cross(edge1, edge2) };
        }
    }
    return best;
}

std::optional<RayHit> CastOne(const Ray& ray, float maxDistance, Collider& collider)
{
    const Transform& transform = collider.transform();
    const Mat4 worldToLocal = transform.worldToLocal();
    // The direction must not be normalised here. On an object scaled by 2 it has length 0.5, so a
    // face 1 local unit away gives t = 2, the world distance.
    const LocalRay local { worldToLocal.TransformPoint(ray.origin),
        worldToLocal.TransformDirection(ray.direction) };
    std::optional<LocalHit> hit = std::visit(
        [&](const auto& shape) -> std::optional<LocalHit> {
            using Shape = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<Shape, BoxShape>)
                return HitBox(local, shape.center, shape.size, maxDistance);
            else if constexpr (std::is_same_v<Shape, SphereShape>)
                return HitSphere(local, shape.center, shape.radius, maxDistance);
            else
                return shape.mesh ? HitMesh(local, *shape.mesh, maxDistance) : std::nullopt;
        },
        collider.shape());
    if (!hit)
        return std::nullopt;
    // Normals go to world space through the inverse transpose of localToWorld, i.e. worldToLocal
    // transposed.
    const Vec3 n = hit->normal;
    // Under uneven scale localToWorld would tilt the normal off the surface. With scale (2, 1, 1),
    // the local normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
    Vec3 normal
        = Normalized(Vec3 { worldToLocal(0, 0) * n.x + worldToLocal(1, 0) * n.y + worldToLocal(2, 0) * n.z,
            worldToLocal(0, 1) * n.x + worldToLocal(1, 1) * n.y + worldToLocal(2, 1) * n.z,
            worldToLocal(0, 2) * n.x + worldToLocal(1, 2) * n.y + worldToLocal(2, 2) * n.z });
    if (Dot(normal, ray.direction) > 0.0f)
        normal = -normal;
    RayHit result;
    result.distance = hit->t;
    result.point = ray.GetPoint(hit->t);
    result.normal = normal;
    result.collider = Ref<Collider>(collider);
    return result;
}

template <typename Visit> void ForEachCastable(uint32_t layerMask, Visit visit)
{
    for (Collider* collider : FindAll<Collider>(Inactive::Skip)) {
        if (!collider->enabled() || !collider->sceneObject().activeInHierarchy())
            continue;
        if (!InLayerMask(layerMask, collider->sceneObject().layer()))
            continue;
        visit(*collider);
    }
}

} // namespace

bool Physics::RayCast(const Ray& ray, float maxDistance, RayHit& hit, uint32_t layerMask)
{
    // Written as a negated comparison so that a NaN distance is refused along with negative ones;
    // zero and infinity pass.
    if (ray.direction.sqrLength() == 0.0f || !(maxDistance >= 0.0f))
        return false;
    std::optional<RayHit> nearest;
    ForEachCastable(layerMask, [&](Collider& collider) {
        // Later colliders only need to beat the nearest hit so far. At equal distance the first
        // one visited stays.
        const float limit = nearest ? nearest->distance : maxDistance;
        if (auto found = CastOne(ray, limit, collider);
            found && (!nearest || found->distance < nearest->distance))
            nearest = std::move(found);
    });
    if (!nearest)
        return false;
    // The caller's hit is written only on success.
    hit = std::move(*nearest);
    return true;
}

std::vector<RayHit> Physics::RayCastAll(const Ray& ray, float maxDistance, uint32_t layerMask)
{
    std::vector<RayHit> hits;
    if (ray.direction.sqrLength() == 0.0f || !(maxDistance >= 0.0f))
        return hits;
    ForEachCastable(layerMask, [&](Collider& collider) {
        if (auto found = CastOne(ray, maxDistance, collider))
            hits.push_back(std::move(*found));
    });
    // Stable, so hits at equal distance keep the order in which the colliders were visited.
    std::stable_sort(
        hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return hits;
}

} // namespace engine
