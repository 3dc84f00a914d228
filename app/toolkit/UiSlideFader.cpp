/*
 * The child's starting position is recorded as its shown place; Show tweens back to it, and Hide
 * tweens to a point beyond the root rect that is worked out at the time of the call. Both first
 * stop the tween tagged with the instance id, so two slides never pull at the child together. The
 * events fire when a slide completes, not when it is asked for.
 */
#include "toolkit/UiSlideFader.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace podium {

void UiSlideFader::OnStart()
{
    engine::RectTransform* child = rectSlide.get();
    if (!child)
        return;
    // Read before the child is moved below; otherwise the hidden place would be recorded and Show
    // would lead there.
    _posDef = child->anchoredPosition();
    if (hideOnStart) {
        child->setAnchoredPosition(GetHidePos());
        child->sceneObject().setActive(false);
    }
}

void UiSlideFader::OnDestroy()
{
    engine::Tweens::StopTagged(instanceId());
}

engine::Vec2 UiSlideFader::GetHidePos() const
{
    const engine::RectTransform* child = rectSlide.get();
    const engine::RectTransform* root = rectRoot.get();
    if (!child || !root)
        return {};
    const engine::Vec2 rootSize = root->size();
    const engine::Vec2 childSize = child->size();
    const engine::Vec2 position = child->anchoredPosition();
    switch (slide) {
    case Slide::Up:
        // Half of each height puts the child's near edge on the root's edge: a root 1000 high and
        // a child 200 high give 600, with the child's lower edge at 500. The other axis keeps its
        // current value.
        return { position.x, rootSize.y / 2.0f + childSize.y / 2.0f };
    case Slide::Down:
        return { position.x, -(rootSize.y / 2.0f + childSize.y / 2.0f) };
    case Slide::Left:
        return { -(rootSize.x / 2.0f + childSize.x / 2.0f), position.y };
    case Slide::Right:
        return { rootSize.x / 2.0f + childSize.x / 2.0f, position.y };
    }
    return {};
}

void UiSlideFader::Show()
{
    engine::Tweens::StopTagged(instanceId());
    engine::RectTransform* child = rectSlide.get();
    if (!child)
        return;
    // Activated before the delay starts, so the child is already active at its current place while
    // delayShow runs.
    child->sceneObject().setActive(true);
    engine::Tweens::AnchorPos(*child, _posDef, durationShow)
        .After(delayShow)
        .Easing(easeShow)
        .Tag(instanceId())
        .BoundTo(engine::Ref<engine::Object>(*this))
        .WhenCompleted([this] { onShow.Emit(); });
}

void UiSlideFader::Hide()
{
    engine::Tweens::StopTagged(instanceId());
    engine::RectTransform* child = rectSlide.get();
    if (!child)
        return;
    engine::Tweens::AnchorPos(*child, GetHidePos(), durationHide)
        .After(delayHide)
        .Easing(easeHide)
        .Tag(instanceId())
        .BoundTo(engine::Ref<engine::Object>(*this))
        .WhenCompleted([this] {
            // The child may be gone by the end of the slide, so it is looked up again; onHide is
            // emitted either way, after the child is inactive.
            if (auto* moving = rectSlide.get())
                moving->sceneObject().setActive(false);
            onHide.Emit();
        });
}

void UiSlideFader::RemapRefs(engine::RefRemap& remap)
{
    remap(rectRoot);
    remap(rectSlide);
}

} // namespace podium
