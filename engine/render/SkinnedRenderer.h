#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class Mesh;
class Transform;

// Draws a mesh deformed by bones (bone i pairs with the mesh's bind pose i). Its bounds are given, not
// measured: localBounds in the root bone's space (the own object's when there is no root bone), which an
// importer sets to cover the animation. A data component: `enabled` is its switch.
class SkinnedRenderer : public Cloneable<SkinnedRenderer> {
public:
    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    void setMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    const std::vector<std::shared_ptr<Material>>& materials() const { return _materials; }
    void setMaterials(std::vector<std::shared_ptr<Material>> materials) { _materials = std::move(materials); }
    std::shared_ptr<Material> material() const;
    void setMaterial(std::shared_ptr<Material> material);

    const std::vector<Ref<Transform>>& bones() const { return _bones; }
    void setBones(std::vector<Ref<Transform>> bones) { _bones = std::move(bones); }
    const Ref<Transform>& rootBone() const { return _rootBone; }
    void setRootBone(Ref<Transform> rootBone) { _rootBone = std::move(rootBone); }
    const Bounds& localBounds() const { return _localBounds; }
    void setLocalBounds(const Bounds& bounds) { _localBounds = bounds; }

    // localBounds through the root bone's localToWorld, else the own one.
    Bounds bounds() const;

    void RemapRefs(RefRemap& remap) override;

private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<std::shared_ptr<Material>> _materials;
    std::vector<Ref<Transform>> _bones;
    Ref<Transform> _rootBone;
    Bounds _localBounds;
};

} // namespace engine
