#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Layout.h"

namespace podium {

// Sizes its rect to the plain sum of its active children's size deltas (no scale) in the layout
// pass, per axis that is switched on.
class UiContentResizer
    : public engine::Cloneable<UiContentResizer>
    , public engine::LayoutController {
public:
    // --- Scene fields.
    bool resizeHorizontal { false };
    bool resizeVertical { false };

    // Marks the rect for the next layout pass.
    void SetDirty();
    void Resize();
    void SetLayoutHorizontal() { Resize(); }
    void SetLayoutVertical() { Resize(); }
    void ApplyHorizontal() override { SetLayoutHorizontal(); }
    void ApplyVertical() override { SetLayoutVertical(); }

protected:
    void OnRectSizeChanged() override { SetDirty(); }
};

// Re-fits the parent's UiContentResizer when this child is enabled, disabled or resized; without one
// on the parent it does nothing.
class UiContentResizerElement : public engine::Cloneable<UiContentResizerElement> {
public:
    void Resize();

    void RemapRefs(engine::RefRemap& remap) override { remap(_resizer); }

protected:
    void OnActivate() override { Resize(); }
    void OnDeactivate() override { Resize(); }
    void OnRectSizeChanged() override { Resize(); }

private:
    engine::Ref<UiContentResizer> _resizer;
    bool _searched { false };
};

} // namespace podium
