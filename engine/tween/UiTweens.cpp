/*
 * Builds the UI tweens from the generic To, each with a getter read once when the tween starts and
 * a setter called at each value step. The moved component is captured as a Ref and also passed as
 * the target, so the tween ends with it before a closure could use it.
 */
#include "engine/tween/UiTweens.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

TweenBuilder Tweens::FadeAlpha(CanvasGroup& group, float endAlpha, float duration)
{
    Ref<CanvasGroup> target(group);
    return Tweens::To<float>(
        Ref<Object>(target), [target] { return target->alpha(); },
        [target](float value) { target->setAlpha(value); }, endAlpha, duration);
}

TweenBuilder Tweens::AnchorPos(RectTransform& rect, Vec2 endPosition, float duration)
{
    Ref<RectTransform> target(rect);
    return Tweens::To<Vec2>(
        Ref<Object>(target), [target] { return target->anchoredPosition(); },
        [target](Vec2 value) { target->setAnchoredPosition(value); }, endPosition, duration);
}

TweenBuilder Tweens::SizeDelta(RectTransform& rect, Vec2 endSize, float duration)
{
    Ref<RectTransform> target(rect);
    return Tweens::To<Vec2>(
        Ref<Object>(target), [target] { return target->sizeDelta(); },
        [target](Vec2 value) { target->setSizeDelta(value); }, endSize, duration);
}

TweenBuilder Tweens::ColorTo(Graphic& graphic, Color endColor, float duration)
{
    Ref<Graphic> target(graphic);
    // Writes all four channels at each step, so colour changes made elsewhere meanwhile are
    // overwritten.
    return Tweens::To<Color>(
        Ref<Object>(target), [target] { return target->color(); },
        [target](Color value) { target->setColor(value); }, endColor, duration);
}

TweenBuilder Tweens::GraphicAlpha(Graphic& graphic, float endAlpha, float duration)
{
    Ref<Graphic> target(graphic);
    // Reads the current colour at each step and replaces only its alpha, so red, green and blue
    // may change while the fade runs.
    return Tweens::To<float>(
        Ref<Object>(target), [target] { return target->color().a; },
        [target](float value) { target->setColor(target->color().withAlpha(value)); }, endAlpha, duration);
}

} // namespace engine
