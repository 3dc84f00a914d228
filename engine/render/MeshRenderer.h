#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class Mesh;

// Draws a mesh with one material per submesh (the last material serves the submeshes beyond the list)
// through its object's transform. A data component: `enabled` is its switch.
class MeshRenderer : public Cloneable<MeshRenderer> {
public:
    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    void setMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    const std::vector<std::shared_ptr<Material>>& materials() const { return _materials; }
    void setMaterials(std::vector<std::shared_ptr<Material>> materials) { _materials = std::move(materials); }
    // The first material, or null.
    std::shared_ptr<Material> material() const;
    // Replaces the first material (adds one when there is none).
    void setMaterial(std::shared_ptr<Material> material);

    // The mesh's bounds carried through localToWorld (a point at the object's position without a mesh).
    Bounds bounds() const;

private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<std::shared_ptr<Material>> _materials;
};

} // namespace engine
