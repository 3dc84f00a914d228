/*
 * Rewrites the object's local scale late in the frame so that, multiplied by the parent's world
 * scale, it comes out at the target. CacheParent stores the parent on creation and on activation,
 * and Apply divides by that stored one, so a change of parent counts from the next activation.
 * Without a parent the target itself is the local scale.
 */
#include "playback/KeepGlobalScale.h"

#include "engine/core/Transform.h"

namespace podium {

namespace {

// Compared with squared lengths, so a difference shorter than 0.00001 is ignored.
constexpr float MinSqrDifference = 0.0000000001f;

engine::Vec3 Divide(engine::Vec3 value, engine::Vec3 by)
{
    return { value.x / by.x, value.y / by.y, value.z / by.z };
}

} // namespace

void KeepGlobalScale::OnCreate()
{
    if (useCurrentScaleOnStart)
        targetGlobalScale = transform().worldScale();
    CacheParent();
}

void KeepGlobalScale::CacheParent()
{
    engine::Transform* parent = transform().parent();
    parentTransform = parent ? engine::Ref<engine::Transform>(*parent) : engine::Ref<engine::Transform> {};
    if (parent)
        previousParentScale = parent->worldScale();
}

void KeepGlobalScale::SetTargetScale(engine::Vec3 newTargetScale)
{
    targetGlobalScale = newTargetScale;
    Apply();
}

void KeepGlobalScale::UpdateTargetScale()
{
    targetGlobalScale = transform().worldScale();
}

// A target of 1 under a parent scaled by 2 gives 0.5 on that axis.
engine::Vec3 KeepGlobalScale::CalculateRequiredLocalScale() const
{
    const engine::Transform* parent = parentTransform.get();
    return parent ? Divide(targetGlobalScale, parent->worldScale()) : targetGlobalScale;
}

void KeepGlobalScale::OnLateUpdate()
{
    Apply();
}

void KeepGlobalScale::Apply()
{
    const engine::Transform* parent = parentTransform.get();
    if (!parent) {
        transform().setLocalScale(targetGlobalScale);
        return;
    }
    const engine::Vec3 parentScale = parent->worldScale();
    if ((parentScale - previousParentScale).sqrLength() >= MinSqrDifference) {
        transform().setLocalScale(Divide(targetGlobalScale, parentScale));
        previousParentScale = parentScale;
    }
    // This also catches a new target or a local scale set elsewhere while the parent stayed the
    // same.
    const engine::Vec3 required = CalculateRequiredLocalScale();
    if ((transform().localScale() - required).sqrLength() >= MinSqrDifference) {
        transform().setLocalScale(required);
        previousParentScale = parentScale;
    }
}

} // namespace podium
