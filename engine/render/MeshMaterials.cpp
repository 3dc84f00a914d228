/*
 * Reads and writes the front entry of the material list, growing an empty list to one and leaving
 * the other entries untouched.
 */
#include "engine/render/MeshMaterials.h"

#include "engine/render/Material.h"

namespace engine {

std::shared_ptr<Material> MeshMaterials::material() const
{
    return _materials.empty() ? nullptr : _materials.front();
}

void MeshMaterials::setMaterial(std::shared_ptr<Material> material)
{
    if (_materials.empty())
        _materials.push_back(std::move(material));
    else
        _materials.front() = std::move(material);
}

} // namespace engine
