#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/render/MeshMaterials.h"

#include <memory>
#include <vector>

namespace engine {

class Transform;

// Draws a mesh deformed by bones (bone i pairs with the mesh's bind pose i). Its bounds are given, not
// measured: localBounds in the root bone's space (the own object's when there is no root bone), which an
// importer sets to cover the animation. A data component: `enabled` is its switch.
class SkinnedRenderer
    : public Cloneable<SkinnedRenderer>
    , public MeshMaterials {
public:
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
    std::vector<Ref<Transform>> _bones;
    Ref<Transform> _rootBone;
    Bounds _localBounds;
};

} // namespace engine
