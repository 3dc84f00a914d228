#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

#include <cstdint>

namespace engine {

class RectTransform;

enum class ScrollbarDirection : int32_t {
    BottomToTop,
    TopToBottom,
    LeftToRight,
    RightToLeft,
};

// A handle sliding in a track: `value` 0..1 (1 = the top, read along the direction), `size` the
// handle's share of the track. Dragging the handle or pressing the track moves it.
class Scrollbar
    : public Cloneable<Scrollbar, Selectable>
    , public BeginDragHandler
    , public DragHandler {
public:
    float value() const { return _value; }
    void setValue(float value, Notify notify = Notify::Yes);
    float size() const { return _size; }
    void setSize(float size);
    ScrollbarDirection direction() const { return _direction; }
    void setDirection(ScrollbarDirection direction);
    RectTransform* handleRect() const { return _handle.get(); }
    void setHandleRect(RectTransform* handle);

    Event<float> changed;

    void OnPointerDown(PointerData& pointer) override;
    void OnBeginDrag(PointerData& pointer) override;
    void OnDrag(PointerData& pointer) override;
    void RemapRefs(RefRemap& remap) override;

private:
    void MoveTo(const PointerData& pointer);
    void UpdateHandle();
    bool Vertical() const;
    bool Reversed() const;

    float _value { 0.0f };
    float _size { 0.2f };
    ScrollbarDirection _direction { ScrollbarDirection::BottomToTop };
    Ref<RectTransform> _handle;
    float _grabOffset { 0.0f };
};

} // namespace engine
