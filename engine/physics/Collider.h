#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"

#include <memory>
#include <variant>

namespace engine {

class Mesh;

// Shapes are given in the object's local space, so they move, turn and scale with its transform.
struct BoxShape {
    Vec3 center;
    Vec3 size { 1.0f, 1.0f, 1.0f };
};

struct SphereShape {
    Vec3 center;
    float radius { 0.5f };
};

// The mesh's triangles, hit from either side.
struct MeshShape {
    std::shared_ptr<Mesh> mesh;
};

using ColliderShape = std::variant<BoxShape, SphereShape, MeshShape>;

// A shape Physics::RayCast can hit. There is no simulation: only ray casts. A data component: `enabled`
// is its switch; the object's layer decides which casts see it.
class Collider : public Cloneable<Collider> {
public:
    Collider() = default;
    explicit Collider(ColliderShape shape)
        : _shape(std::move(shape))
    {
    }

    const ColliderShape& shape() const { return _shape; }
    void setShape(ColliderShape shape) { _shape = std::move(shape); }

    // The shape's box in world space (around the transformed local box).
    Bounds bounds() const;
    // The shape's box in local space.
    Bounds localBounds() const;

private:
    ColliderShape _shape { BoxShape {} };
};

} // namespace engine
