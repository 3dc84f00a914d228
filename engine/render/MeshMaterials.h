#pragma once

#include <memory>
#include <vector>

namespace engine {

class Material;
class Mesh;

// The mesh and the materials of a renderer: one material per submesh, the last one serving the submeshes
// beyond the list.
class MeshMaterials {
public:
    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    void setMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    const std::vector<std::shared_ptr<Material>>& materials() const { return _materials; }
    void setMaterials(std::vector<std::shared_ptr<Material>> materials) { _materials = std::move(materials); }
    // The first material, or null.
    std::shared_ptr<Material> material() const;
    // Replaces the first material (adds one when there is none).
    void setMaterial(std::shared_ptr<Material> material);

private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<std::shared_ptr<Material>> _materials;
};

} // namespace engine
