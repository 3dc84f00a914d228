/*
 * Computes the box around a collider's shape by the kind of shape held, then carries it through
 * the object's transform for the world box, on each call.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"

namespace engine {

Bounds Collider::localBounds() const
{
    // A mesh shape without a mesh gives a default Bounds.
    return std::visit(
        [](const auto& shape) -> Bounds {
            using Shape = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<Shape, BoxShape>)
                return Bounds::FromCenterSize(shape.center, shape.size);
            else if constexpr (std::is_same_v<Shape, SphereShape>)
                return { shape.center, Vec3 { shape.radius, shape.radius, shape.radius } };
            else
                return shape.mesh ? shape.mesh->bounds() : Bounds {};
        },
        _shape);
}

Bounds Collider::bounds() const
{
    return localBounds().Transformed(transform().localToWorld());
}

} // namespace engine
