/*
 * Collects the skinned and plain mesh renderers under the object and folds their bounds into one
 * BoundsPro. The box is a snapshot: it changes only when UpdateBox runs, at the start if
 * updateOnStart is set or when called, so moving objects need another call before local() or
 * world() is read.
 */
#include "playback/BoundingBox.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mat4.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedRenderer.h"

#include <stdexcept>

namespace podium {

namespace {

// Compared with a squared length, so it stands for a diagonal of 0.00001. A flat 1 by 1 by 0 quad
// has a squared length of 2 and still counts.
constexpr float MinSqrSize = 0.0000000001f;

} // namespace

void BoundingBox::OnStart()
{
    if (updateOnStart)
        UpdateBox();
}

void BoundingBox::UpdateBox()
{
    const auto skinned = sceneObject().FindAllInChildren<engine::SkinnedRenderer>();
    const auto renderers = sceneObject().FindAllInChildren<engine::MeshRenderer>();
    // Dropped before the search, so an object that has lost its meshes ends with no box and not
    // with its old one.
    _rendererBounds.reset();
    if (skinned.empty() && renderers.empty())
        return;

    const engine::Mat4 ownerToLocal = transform().worldToLocal();
    const auto measure = [&](const engine::Mesh* mesh, const engine::Transform& space, const engine::Bounds& worldBounds) {
        if (!mesh)
            return;
        const engine::Vec3 size = mesh->bounds().size();
        if (size.sqrLength() < MinSqrSize)
            return;
        // The mesh's size goes from the renderer's space through world space into the owner's, so
        // that sizes from differently placed children can be combined.
        const engine::Vec3 localSize = ownerToLocal.TransformDirection(space.localToWorld().TransformDirection(size));
        // The first measurable mesh creates the box; starting from an empty one would pull the
        // origin in.
        if (!_rendererBounds)
            _rendererBounds.emplace(engine::Ref<engine::Transform>(transform()), worldBounds, localSize);
        else
            _rendererBounds->Encapsulate(worldBounds, localSize);
    };
    for (const engine::SkinnedRenderer* renderer : skinned)
        measure(renderer->mesh().get(), renderer->transform(), renderer->bounds());
    for (const engine::MeshRenderer* renderer : renderers)
        measure(renderer->mesh().get(), renderer->transform(), renderer->bounds());
}

const engine::Bounds& BoundingBox::local() const
{
    if (!_rendererBounds)
        throw std::logic_error("BoundingBox has no computed box");
    return _rendererBounds->Local();
}

const engine::Bounds& BoundingBox::world() const
{
    if (!_rendererBounds)
        throw std::logic_error("BoundingBox has no computed box");
    return _rendererBounds->World();
}

} // namespace podium
