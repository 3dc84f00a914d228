/*
 * Places the given local bounds in the world and hands the bone references, root included, to a
 * remapper.
 */
#include "engine/render/SkinnedRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

Bounds SkinnedRenderer::bounds() const
{
    const Transform* space = _rootBone.get();
    if (!space)
        space = &transform();
    return _localBounds.Transformed(space->localToWorld());
}

void SkinnedRenderer::RemapRefs(RefRemap& remap)
{
    for (Ref<Transform>& bone : _bones)
        remap(bone);
    remap(_rootBone);
}

} // namespace engine
