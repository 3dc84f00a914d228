/*
 * Maps a horizontal pointer position to a value, and the value back to anchors. Presses and drags
 * share SetFromPointer, which ends in setValue: there the value is clamped, the visuals move, and
 * then listeners are told.
 */
#include "engine/ui/Slider.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

void Slider::setValue(float value, Notify notify)
{
    // std::clamp needs its low bound first, so the ends are ordered here; a range of 10 to 0 then
    // works, with 7.5 normalized to 0.25.
    value = std::clamp(value, std::min(_min, _max), std::max(_min, _max));
    bool moved = value != _value;
    _value = value;
    UpdateVisuals();
    if (moved && notify == Notify::Yes)
        changed.Emit(_value);
}

void Slider::setRange(float min, float max)
{
    _min = min;
    _max = max;
    // Pulls the old value into the new range and raises `changed` if it moved: 0.8 under a range
    // of 0 to 0.5 becomes 0.5.
    setValue(_value);
}

float Slider::normalizedValue() const
{
    return _max == _min ? 0.0f : (_value - _min) / (_max - _min);
}

void Slider::setFillRect(RectTransform* fill)
{
    _fill = Ref<RectTransform>(fill);
    UpdateVisuals();
}

void Slider::setHandleRect(RectTransform* handle)
{
    _handle = Ref<RectTransform>(handle);
    UpdateVisuals();
}

void Slider::UpdateVisuals()
{
    float fraction = Clamp01(normalizedValue());
    if (RectTransform* fill = _fill.get())
        fill->setAnchors({ 0.0f, 0.0f }, { fraction, 1.0f });
    if (RectTransform* handle = _handle.get())
        handle->setAnchors({ fraction, 0.0f }, { fraction, 1.0f });
}

void Slider::SetFromPointer(const PointerData& pointer)
{
    if (!IsInteractable())
        return;
    auto& track = static_cast<RectTransform&>(transform());
    Vec2 local;
    if (!RectTransform::ScreenToLocalPoint(track, pointer.position, nullptr, local))
        return;
    Rect bounds = track.rect();
    if (!(bounds.width > 0.0f))
        return;
    // A point 50 into a track 200 wide is 0.25, which a range of 0 to 10 turns into 2.5.
    float fraction = Clamp01((local.x - bounds.xMin()) / bounds.width);
    setValue(LerpUnclamped(_min, _max, fraction));
}

void Slider::OnPointerDown(PointerData& pointer)
{
    Selectable::OnPointerDown(pointer);
    SetFromPointer(pointer);
}

void Slider::OnDrag(PointerData& pointer)
{
    SetFromPointer(pointer);
}

void Slider::RemapRefs(RefRemap& remap)
{
    Selectable::RemapRefs(remap);
    remap(_fill);
    remap(_handle);
}

} // namespace engine
