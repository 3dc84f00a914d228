/*
 * Slides an element between a shown and a hidden position, both worked out once in OnCreate from
 * its placement and size. Show and Hide flip the state, stop the slide in progress and pass the
 * target to Move, which starts the tagged tween.
 */
#include "toolkit/UiAnchorAnimation.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "toolkit/UiAnimationsFactor.h"

namespace podium {

void UiAnchorAnimation::OnCreate()
{
    _animationsfactor = UiAnimationsFactor::Find();
    _rect = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&transform()));
    _isShowed = startPosShowed;
    const engine::RectTransform* rect = _rect.get();
    if (!rect)
        return;
    const engine::Vec2 position = rect->anchoredPosition();
    const engine::Vec2 size = rect->size();
    // Shown at the start: the hidden coordinate along the slide is the size itself, not the position
    // plus the size. Hidden at the start: the shown position is one size away.
    switch (anchor) {
    // With position (10, 5) and width 200, a start in the shown position gives show (10, 5) and
    // hide (-200, 5). A start in the hidden position at (-200, 5) gives show (0, 5).
    case Anchor::Left:
        _posShow = startPosShowed ? position : engine::Vec2(position.x + size.x, position.y);
        _posHide = startPosShowed ? engine::Vec2(-size.x, position.y) : position;
        break;
    case Anchor::Right:
        _posShow = startPosShowed ? position : engine::Vec2(position.x - size.x, position.y);
        _posHide = startPosShowed ? engine::Vec2(size.x, position.y) : position;
        break;
    case Anchor::Top:
        _posShow = startPosShowed ? position : engine::Vec2(position.x, position.y - size.y);
        _posHide = startPosShowed ? engine::Vec2(position.x, size.y) : position;
        break;
    case Anchor::Bottom:
        _posShow = startPosShowed ? position : engine::Vec2(position.x, position.y + size.y);
        _posHide = startPosShowed ? engine::Vec2(position.x, -size.y) : position;
        break;
    }
    // Needs _isShowed already true, or Hide would return at once. The forced slide takes no time
    // but still waits for delayHide.
    if (startPosShowed && !showOnStart)
        Hide({}, /*force=*/true);
}

void UiAnchorAnimation::OnDestroy()
{
    engine::Tweens::StopTagged(instanceId());
}

void UiAnchorAnimation::Show(std::function<void()> onComplete, bool force)
{
    if (_isShowed)
        return;
    // The state changes when the slide starts, not when it ends, so an opposite call made midway
    // is accepted and turns the element round.
    _isShowed = true;
    // The old slide must go first, or two tweens would drive the same position.
    engine::Tweens::StopTagged(instanceId());
    const float factor = UiAnimationsFactor::Of(_animationsfactor);
    // A durationShow of 0.1 with a factor of 2 slides for 0.2. Force zeroes only the duration; the
    // scaled delay remains.
    Move(_posShow, force ? 0.0f : durationShow * factor, delayShow * factor, easeShow, std::move(onComplete));
}

void UiAnchorAnimation::Hide(std::function<void()> onComplete, bool force)
{
    if (!_isShowed)
        return;
    _isShowed = false;
    engine::Tweens::StopTagged(instanceId());
    const float factor = UiAnimationsFactor::Of(_animationsfactor);
    Move(_posHide, force ? 0.0f : durationHide * factor, delayHide * factor, easeHide, std::move(onComplete));
}

void UiAnchorAnimation::Move(
    engine::Vec2 target, float duration, float delay, engine::Ease ease, std::function<void()> onComplete)
{
    engine::RectTransform* rect = _rect.get();
    if (!rect)
        return;
    auto tween = engine::Tweens::AnchorPos(*rect, target, duration)
                     .After(delay)
                     .Easing(ease)
                     .Tag(instanceId())
                     .BoundTo(engine::Ref<engine::Object>(*this));
    if (onComplete)
        tween.WhenCompleted(std::move(onComplete));
}

} // namespace podium
