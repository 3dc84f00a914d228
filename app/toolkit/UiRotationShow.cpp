/*
 * Show and Hide change _isShowed at once and then tween the local rotation, so the flag tells
 * where the element is heading and not whether the turn has ended. Turns share the instance id as
 * their tag, which lets a new call stop the running one.
 */
#include "toolkit/UiRotationShow.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"

namespace podium {

namespace {

constexpr float EdgeOnDegrees = 90.0f;

void SetDrawn(const engine::Ref<engine::Canvas>& canvas, bool drawn)
{
    if (auto* target = canvas.get())
        target->setEnabled(drawn);
}

} // namespace

void UiRotationShow::OnStart()
{
    _canvas = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
    if (showOnStart) {
        _isShowed = true;
        return;
    }
    // The pose Hide ends in, so the first Show turns from there; the default axis gives (0, -90,
    // 0).
    transform().setLocalEuler(axis * EdgeOnDegrees);
    SetDrawn(_canvas, false);
    _isShowed = false;
}

void UiRotationShow::OnDeactivate()
{
    engine::Tweens::StopTagged(instanceId());
}

void UiRotationShow::Show()
{
    if (_isShowed)
        return;
    _isShowed = true;
    SetDrawn(_canvas, true);
    // A Hide still under way must be stopped, or its completion would switch the Canvas off again
    // after this Show.
    engine::Tweens::StopTagged(instanceId());
    engine::Tweens::LocalEuler(transform(), { 0.0f, 0.0f, 0.0f }, durationShow)
        .After(delayShow)
        .Easing(easeShow)
        .Tag(instanceId())
        .BoundTo(engine::Ref<engine::Object>(*this));
}

void UiRotationShow::Hide()
{
    if (!_isShowed)
        return;
    _isShowed = false;
    engine::Tweens::StopTagged(instanceId());
    engine::Tweens::LocalEuler(transform(), axis * EdgeOnDegrees, durationHide)
        .After(delayHide)
        .Easing(easeHide)
        .Tag(instanceId())
        .BoundTo(engine::Ref<engine::Object>(*this))
        .WhenCompleted([this] { SetDrawn(_canvas, false); });
}

} // namespace podium
