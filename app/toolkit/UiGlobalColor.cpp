/*
 * Colours one graphic from a shared palette. OnStart looks the colours up and paints the normal
 * one; after that the pointer callbacks pick among the stored colours and hand one to TweenTo, so
 * a later palette change does not show.
 */
#include "toolkit/UiGlobalColor.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

namespace podium {

engine::Color UiGlobalColor::Resolve(const std::string& colorId, float alpha) const
{
    engine::Color color = data ? data->Get(colorId) : engine::Color::Magenta();
    if (alpha != 0.0f)
        color.a = alpha;
    return color;
}

void UiGlobalColor::OnStart()
{
    if (!data)
        return;
    if (!_graphic)
        _graphic = engine::Ref<engine::Graphic>(GetComponent<engine::Graphic>());
    _colorNormal = Resolve(id, cusomAlpha);
    if (auto* graphic = _graphic.get())
        graphic->setColor(_colorNormal);
    if (onHover)
        _colorHover = Resolve(idHover, cusomAlphaHover);
    if (onDown)
        _colorDown = Resolve(idDown, cusomAlphaDown);
}

void UiGlobalColor::OnDestroy()
{
    // The graphic may sit on another object and outlive this component, so its fade is ended here.
    if (auto* graphic = _graphic.get())
        engine::Tweens::StopOn(*graphic);
}

void UiGlobalColor::TweenTo(const engine::Color& color)
{
    engine::Graphic* graphic = _graphic.get();
    if (!graphic)
        return;
    // The running fade stops first, so that it and the new one do not both write the colour.
    engine::Tweens::StopOn(*graphic);
    engine::Tweens::ColorTo(*graphic, color, transitionDuration);
}

void UiGlobalColor::OnPointerEnter(engine::PointerData&)
{
    if (!onHover)
        return;
    _hovered = true;
    TweenTo(_colorHover);
}

void UiGlobalColor::OnPointerExit(engine::PointerData&)
{
    if (!onHover)
        return;
    _hovered = false;
    TweenTo(_colorNormal);
}

void UiGlobalColor::OnPointerDown(engine::PointerData&)
{
    if (onDown)
        TweenTo(_colorDown);
}

void UiGlobalColor::OnPointerUp(engine::PointerData&)
{
    // A release over the element goes back to the hover colour; after the pointer has left, or
    // with hover off, to the normal one.
    if (onDown)
        TweenTo(_hovered && onHover ? _colorHover : _colorNormal);
}

void UiGlobalColor::RemapRefs(engine::RefRemap& remap)
{
    remap(_graphic);
}

} // namespace podium
