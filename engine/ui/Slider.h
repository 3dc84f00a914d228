#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// A value in [min, max] (0..1 by default) set by pressing or dragging along the slider's rect, left
// to right. The fill rect spans the track up to the value, the handle sits at it.
class Slider
    : public Cloneable<Slider, Selectable>
    , public BeginDragHandler
    , public DragHandler {
public:
    float value() const { return _value; }
    void setValue(float value, Notify notify = Notify::Yes);
    float minValue() const { return _min; }
    float maxValue() const { return _max; }
    void setRange(float min, float max);
    // (value − min) / (max − min).
    float normalizedValue() const;

    RectTransform* fillRect() const { return _fill.get(); }
    void setFillRect(RectTransform* fill);
    RectTransform* handleRect() const { return _handle.get(); }
    void setHandleRect(RectTransform* handle);

    Event<float> changed;

    void OnPointerDown(PointerData& pointer) override;
    void OnBeginDrag(PointerData& pointer) override { (void)pointer; }
    void OnDrag(PointerData& pointer) override;
    void RemapRefs(RefRemap& remap) override;

private:
    void SetFromPointer(const PointerData& pointer);
    void UpdateVisuals();

    float _value { 0.0f };
    float _min { 0.0f };
    float _max { 1.0f };
    Ref<RectTransform> _fill;
    Ref<RectTransform> _handle;
};

} // namespace engine
