#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

std::shared_ptr<Material> MeshRenderer::material() const
{
    return _materials.empty() ? nullptr : _materials.front();
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> material)
{
    if (_materials.empty())
        _materials.push_back(std::move(material));
    else
        _materials.front() = std::move(material);
}

Bounds MeshRenderer::bounds() const
{
    const Mat4 toWorld = transform().localToWorld();
    if (!_mesh)
        return { toWorld.translation(), {} };
    return _mesh->bounds().Transformed(toWorld);
}

} // namespace engine
