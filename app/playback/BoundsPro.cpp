/*
 * Keeps a world box and a local box in step: each growth is applied to both. The world box is
 * taken as given, while the local one is built from a size supplied by the caller and a centre
 * mapped through the transform.
 */
#include "playback/BoundsPro.h"

#include "engine/core/Transform.h"

#include <stdexcept>

namespace podium {

BoundsPro::BoundsPro(
    engine::Ref<engine::Transform> transform, const engine::Bounds& worldBounds, engine::Vec3 localSize)
    : BoundsPro(std::move(transform), worldBounds.center, worldBounds.size(), localSize)
{
}

BoundsPro::BoundsPro(engine::Ref<engine::Transform> transform, engine::Vec3 worldCenter,
    engine::Vec3 worldSize, engine::Vec3 localSize)
    : transform(std::move(transform))
    , world(engine::Bounds::FromCenterSize(worldCenter, worldSize))
{
    // Done in the body because WorldToLocal reads the transform member, which must be set by then.
    local = WorldToLocal(world, localSize);
}

engine::Bounds BoundsPro::WorldToLocal(const engine::Bounds& worldBounds, engine::Vec3 localSize) const
{
    const engine::Transform* space = transform.get();
    if (!space)
        return {};
    // With an unrotated, unscaled transform at x = 8, a world centre at x = 10 maps to 2, and a
    // local size of 2 then spans 1 to 3.
    return engine::Bounds::FromCenterSize(space->worldToLocal().TransformPoint(worldBounds.center), localSize);
}

void BoundsPro::Encapsulate(const engine::Bounds& worldBounds, engine::Vec3 localSize)
{
    world.Encapsulate(worldBounds);
    local.Encapsulate(WorldToLocal(worldBounds, localSize));
}

void BoundsPro::Encapsulate(const BoundsPro& bounds)
{
    // Checked before either box grows, so a throw leaves both unchanged.
    if (bounds.transform != transform)
        throw std::invalid_argument("Cannot encapsulate local space bounds with different transforms.");
    world.Encapsulate(bounds.world);
    local.Encapsulate(bounds.local);
}

} // namespace podium
