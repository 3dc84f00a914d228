/*
 * Keeps a value between 0 and 1 and a handle's anchors in step. Presses and drags go through
 * MoveTo, which turns a screen position into a value for setValue. A change of value, size,
 * direction or handle goes through UpdateHandle, which works out the anchors again. Value and size
 * are clamped by their setters, and the anchor arithmetic relies on that.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Scrollbar::setValue(float value, Notify notify)
{
    value = Clamp01(value);
    bool moved = value != _value;
    _value = value;
    // The handle moves before listeners run, so they see it at the new value.
    UpdateHandle();
    if (moved && notify == Notify::Yes)
        changed.Emit(_value);
}

void Scrollbar::setSize(float size)
{
    _size = Clamp01(size);
    UpdateHandle();
}

void Scrollbar::setDirection(ScrollbarDirection direction)
{
    _direction = direction;
    UpdateHandle();
}

void Scrollbar::setHandleRect(RectTransform* handle)
{
    _handle = Ref<RectTransform>(handle);
    UpdateHandle();
}

bool Scrollbar::Vertical() const
{
    return _direction == ScrollbarDirection::BottomToTop || _direction == ScrollbarDirection::TopToBottom;
}

bool Scrollbar::Reversed() const
{
    return _direction == ScrollbarDirection::TopToBottom || _direction == ScrollbarDirection::RightToLeft;
}

void Scrollbar::UpdateHandle()
{
    RectTransform* handle = _handle.get();
    if (!handle)
        return;
    // The handle travels over the part of the track it does not cover: value 0.5 with size 0.2
    // spans 0.4 to 0.6. Reversed, value 0.25 starts at 1 - 0.2 - 0.2 = 0.6.
    float start = _value * (1.0f - _size);
    if (Reversed())
        start = 1.0f - start - _size;
    Vec2 min = handle->anchorMin();
    Vec2 max = handle->anchorMax();
    int axis = Vertical() ? 1 : 0;
    min[axis] = start;
    max[axis] = start + _size;
    min[1 - axis] = 0.0f;
    max[1 - axis] = 1.0f;
    if (min != handle->anchorMin() || max != handle->anchorMax())
        handle->setAnchors(min, max);
}

void Scrollbar::MoveTo(const PointerData& pointer)
{
    auto& track = static_cast<RectTransform&>(transform());
    Vec2 local;
    if (!RectTransform::ScreenToLocalPoint(track, pointer.position, nullptr, local))
        return;
    Rect bounds = track.rect();
    int axis = Vertical() ? 1 : 0;
    // On a track 100 long with size 0.2 the travel is 80, so a pointer 50 along, less a grab
    // offset of 10, gives 0.5. A handle of size 1 has no travel, and the return below avoids
    // dividing by zero.
    float length = bounds.size()[axis] * (1.0f - _size);
    if (!(length > 0.0f))
        return;
    float along = (local[axis] - bounds.min()[axis] - _grabOffset) / length;
    if (Reversed())
        along = 1.0f - along;
    setValue(along);
}

void Scrollbar::OnPointerDown(PointerData& pointer)
{
    Selectable::OnPointerDown(pointer);
    if (!IsInteractable())
        return;
    auto& track = static_cast<RectTransform&>(transform());
    Rect bounds = track.rect();
    int axis = Vertical() ? 1 : 0;
    // Grab the handle where it was pressed; a press on the track centres the handle there.
    _grabOffset = bounds.size()[axis] * _size * 0.5f;
    MoveTo(pointer);
}

void Scrollbar::OnBeginDrag(PointerData& pointer)
{
    (void)pointer;
}

void Scrollbar::OnDrag(PointerData& pointer)
{
    if (IsInteractable())
        MoveTo(pointer);
}

void Scrollbar::RemapRefs(RefRemap& remap)
{
    Selectable::RemapRefs(remap);
    remap(_handle);
}

} // namespace engine
