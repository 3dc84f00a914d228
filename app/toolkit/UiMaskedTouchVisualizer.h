#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>

namespace podium {

// Draws a growing, fading ripple where a press lands, clipped to its rect (it adds a Mask when its
// object has none). Ripple tweens run in unscaled time, so they play while game time is stopped.
class UiMaskedTouchVisualizer
    : public engine::Cloneable<UiMaskedTouchVisualizer>
    , public engine::PointerDownHandler {
public:
    // --- Scene fields.
    // An object with a rect and a graphic, copied for each ripple.
    engine::Ref<engine::SceneObject> rippleTemplate;
    engine::Color color { engine::Color::White() };
    float duration { 0.2f };
    // The ripple's place among this object's children.
    int32_t siblingIndex { 0 };

    // The ripple's final width and height: twice the rect's larger side.
    float rippleSize() const { return m_size; }

    void OnPointerDown(engine::PointerData& pointer) override;

    void RemapRefs(engine::RefRemap& remap) override { remap(rippleTemplate); }

protected:
    void OnStart() override;
    void OnRectSizeChanged() override { ComputeSize(); }
    void OnDestroy() override;

private:
    void ComputeSize();
    static engine::Routine SizeAtEndOfFrame(engine::Ref<UiMaskedTouchVisualizer> visualizer);

    float m_size { 0.0f };
    engine::TweenHandle m_tweenerSize;
    engine::TweenHandle m_tweenerFade;
};

} // namespace podium
