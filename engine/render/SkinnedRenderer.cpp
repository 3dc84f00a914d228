#include "engine/render/SkinnedRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace engine {

std::shared_ptr<Material> SkinnedRenderer::material() const
{
    return _materials.empty() ? nullptr : _materials.front();
}

void SkinnedRenderer::setMaterial(std::shared_ptr<Material> material)
{
    if (_materials.empty())
        _materials.push_back(std::move(material));
    else
        _materials.front() = std::move(material);
}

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
