#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

namespace podium {

// Keeps its object's world scale at a target while its parents scale: after every frame's updates the
// local scale becomes the target divided, axis by axis, by the parent's world scale. Main thread only.
class KeepGlobalScale : public engine::Cloneable<KeepGlobalScale> {
public:
    // --- Scene fields.
    engine::Vec3 targetGlobalScale { 1.0f, 1.0f, 1.0f };
    bool useCurrentScaleOnStart { true };
    engine::Vec3 previousParentScale { 1.0f, 1.0f, 1.0f };
    engine::Ref<engine::Transform> parentTransform;

    void SetTargetScale(engine::Vec3 newTargetScale);
    void UpdateTargetScale();
    engine::Vec3 CalculateRequiredLocalScale() const;

protected:
    void OnCreate() override;
    void OnActivate() override { CacheParent(); }
    void OnLateUpdate() override;

private:
    void CacheParent();
    void Apply();
};

} // namespace podium
